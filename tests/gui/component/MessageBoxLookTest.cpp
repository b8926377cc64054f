#include "gui/component/MessageBoxLook.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"
#include "ToolkitTesting.h"
#include "lang/TextIds.h"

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

// The buttons speak the localizer's current language; a language that lacks a text, or no
// localizer at all, keeps the English one.
TEST(MessageBoxLook, TheButtonsTakeTheirTextsFromTheLanguagePack)
{
    namespace text = s::lang::text;
    auto localizer = s::gui::testing::makeLocalizer(
        {{"eng", "English", {{text::kMessageBoxOk, "OK"}, {text::kMessageBoxYes, "Yes"}, {text::kMessageBoxNo, "No"}}},
         {"deu", "German", {{text::kMessageBoxOk, "OK"}, {text::kMessageBoxYes, "Ja"}, {text::kMessageBoxNo, "Nein"}}},
         {"fin", "Finnish", {{text::kMessageBoxYes, "Kyllä"}}}});
    struct Case {
        const char* language;
        const char* ok;
        const char* yes;
        const char* no;
    };
    for (const Case& c : {Case{"German", "OK", "Ja", "Nein"}, Case{"Finnish", "OK", "Kyllä", "No"},
                          Case{"English", "OK", "Yes", "No"}}) {
        localizer->selectLanguageByName(c.language);
        const win::MessageBoxStyle style = win::messageBoxStyleOf(nullptr, localizer.get());
        EXPECT_EQ(style.ok, c.ok) << c.language;
        EXPECT_EQ(style.yes, c.yes) << c.language;
        EXPECT_EQ(style.no, c.no) << c.language;
    }
    const win::MessageBoxStyle unbound = win::messageBoxStyleOf(nullptr);
    EXPECT_EQ(unbound.yes, "Yes");
    EXPECT_EQ(unbound.no, "No");
}

}  // namespace
