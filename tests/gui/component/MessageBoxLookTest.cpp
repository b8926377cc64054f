#include "gui/component/MessageBoxLook.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
namespace skin = s::gui::drawer::skin;

// A box over a skinned window is drawn in that skin: a dark skin gives a dark box with light
// text, a light one the reverse; without a skin it keeps the toolkit's plain look.
TEST(MessageBoxLook, TheBoxTakesTheColoursOfTheWindowsSkin)
{
    s::thread::PooledPtr<drawer::Skinner> skinner(skin::makeSkinner());
    for (const skin::SkinColours& colours : skin::skinTable()) {
        skinner->selectSkin(colours.name);
        const win::MessageBoxStyle style = win::messageBoxStyleOf(skinner->getCurrentSkin());
        EXPECT_EQ(style.background, colours[1]) << colours.name;
        EXPECT_EQ(style.border, colours[2]) << colours.name;
        EXPECT_EQ(style.text, colours[6]) << colours.name;
        EXPECT_EQ(style.button, colours[1]) << colours.name;
        EXPECT_NE(style.caption, style.text) << colours.name;
    }
    const win::MessageBoxStyle plain = win::messageBoxStyleOf(nullptr);
    EXPECT_EQ(plain.background, win::MessageBoxStyle{}.background);
    EXPECT_EQ(plain.text, win::MessageBoxStyle{}.text);
}

}  // namespace
