/*
 * Checks two small view tables against fixed expectations: which command a key press gives, with
 * or without Control, and the shortcut text shown for a command; and which warning colour a skin
 * name picks. Each row feeds the tested function directly and names its key or skin in the failure
 * message, so a changed table entry shows up as one failing row.
 */
#include "platform/Messages.h"
#include "view/FileAccessMenus.h"
#include "view/Shortcuts.h"
#include "view/WarningColour.h"

#include <gtest/gtest.h>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

TEST(Shortcuts, ControlLettersEnterAndEscapeGiveTheirCommands)
{
    // Command 0 means the key gives nothing, and its shortcut text is then empty; so plain E and C
    // do nothing, and Ctrl+Z is unbound.
    const struct {
        int key;
        bool control;
        int command;
        const char* text;
    } cases[] = {
        {'E', true, fa::kStopResumeCommand, "Ctrl+E"},
        {'X', true, fa::kClearLogCommand, "Ctrl+X"},
        {'S', true, fa::kSaveLogCommand, "Ctrl+S"},
        {'J', true, fa::kLocateCommand, "Ctrl+J"},
        {'A', true, fa::kSelectAllCommand, "Ctrl+A"},
        {'C', true, fa::kCopyCommand, "Ctrl+C"},
        {'Q', true, fa::kExitCommand, "Ctrl+Q"},
        {'F', true, fa::kFilterCommand, "Ctrl+F"},
        {s::platform::VK_RETURN, false, fa::kLocateCommand, "Ctrl+J"},
        {s::platform::VK_RETURN, true, fa::kLocateCommand, "Ctrl+J"},
        {s::platform::VK_ESCAPE, false, fa::kClearFilterCommand, "Esc"},
        {'E', false, 0, ""},
        {'C', false, 0, ""},
        {'Z', true, 0, ""},
    };
    // The text is looked up by command, not by key, so both Return rows expect "Ctrl+J", the
    // locate command's own shortcut.
    for (const auto& c : cases) {
        EXPECT_EQ(fa::commandForKey(c.key, c.control), c.command) << c.key << (c.control ? " with Ctrl" : "");
        EXPECT_EQ(fa::shortcutText(c.command), c.text);
    }
}

TEST(WarningColour, StandsOutFromLightAndDarkSkins)
{
    // 0x00BBGGRR.
    constexpr s::gui::Colour kDeepRed = 0x2000B0;
    constexpr s::gui::Colour kAmber = 0x00B3FF;
    // Only the dark skin's name gives amber; an empty name and an unknown name fall back to deep
    // red, as a light skin does.
    EXPECT_EQ(fa::warningColourOf("Black Black II"), kAmber);
    EXPECT_EQ(fa::warningColourOf("Ivory"), kDeepRed);
    EXPECT_EQ(fa::warningColourOf(""), kDeepRed) << "the look without a skin is light";
    EXPECT_EQ(fa::warningColourOf("no such skin"), kDeepRed);
}

}  // namespace
