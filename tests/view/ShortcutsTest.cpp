#include "platform/Messages.h"
#include "view/Shortcuts.h"
#include "view/WarningColour.h"

#include <gtest/gtest.h>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using S = fa::Shortcut;

TEST(Shortcuts, ControlLettersAndEnter)
{
    const struct {
        int key;
        bool control;
        S shortcut;
        const char* text;
    } cases[] = {
        {'E', true, S::StopResume, "Ctrl+E"}, {'X', true, S::Clear, "Ctrl+X"}, {'S', true, S::SaveLog, "Ctrl+S"},
        {'J', true, S::Locate, "Ctrl+J"},     {'A', true, S::SelectAll, "Ctrl+A"}, {'C', true, S::Copy, "Ctrl+C"},
        {'Q', true, S::Exit, "Ctrl+Q"},       {s::platform::VK_RETURN, false, S::Locate, "Ctrl+J"},
        {'F', true, S::Filter, "Ctrl+F"},     {s::platform::VK_ESCAPE, false, S::ClearFilter, "Esc"},
        {'E', false, S::None, ""},            {'C', false, S::None, ""},           {'Z', true, S::None, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fa::shortcutFor(c.key, c.control), c.shortcut) << c.key << (c.control ? " with Ctrl" : "");
        EXPECT_EQ(fa::shortcutText(c.shortcut), c.text);
    }
}

TEST(WarningColour, StandsOutFromLightAndDarkSkins)
{
    // 0x00BBGGRR.
    constexpr s::gui::Colour kDeepRed = 0x2000B0;
    constexpr s::gui::Colour kAmber = 0x00B3FF;
    EXPECT_EQ(fa::warningColourOf("Black Black II"), kAmber);
    EXPECT_EQ(fa::warningColourOf("Ivory"), kDeepRed);
    EXPECT_EQ(fa::warningColourOf(""), kDeepRed) << "the look without a skin is light";
    EXPECT_EQ(fa::warningColourOf("no such skin"), kDeepRed);
}

}  // namespace
