/*
 * Maps key presses to view commands, and commands back to their menu texts, through one table
 * scanned in order, so the first binding of a command wins in both directions.
 */
#include "view/Shortcuts.h"

#include "platform/Messages.h"
#include "view/FileAccessMenus.h"

#include <array>

namespace s::file::gui::dialogs::fileaccess {

namespace {

struct KeyBinding {
    int virtualKey;
    bool control;
    int command;
    // Shown in the menus for the first binding of a command.
    std::string_view text;
};

constexpr std::array<KeyBinding, 10> kKeyBindings{{
    {'E', true, kStopResumeCommand, "Ctrl+E"},
    {'X', true, kClearLogCommand, "Ctrl+X"},
    {'S', true, kSaveLogCommand, "Ctrl+S"},
    {'J', true, kLocateCommand, "Ctrl+J"},
    {platform::VK_RETURN, false, kLocateCommand, "Enter"},
    {'A', true, kSelectAllCommand, "Ctrl+A"},
    {'C', true, kCopyCommand, "Ctrl+C"},
    {'F', true, kFilterCommand, "Ctrl+F"},
    {platform::VK_ESCAPE, false, kClearFilterCommand, "Esc"},
    {'Q', true, kExitCommand, "Ctrl+Q"},
}};

}  // namespace

int commandForKey(int virtualKey, bool control)
{
    // Enter and Escape act with Ctrl held or not.
    for (const KeyBinding& binding : kKeyBindings) {
        // So Ctrl+Enter also gives kLocateCommand, while a plain 'E' gives 0, as every letter in
        // the table needs Ctrl.
        const bool either = binding.virtualKey == platform::VK_RETURN || binding.virtualKey == platform::VK_ESCAPE;
        if (binding.virtualKey == virtualKey && (binding.control == control || either))
            return binding.command;
    }
    return 0;
}

std::string_view shortcutText(int command)
{
    for (const KeyBinding& binding : kKeyBindings) {
        // Locate has two bindings and the scan stops at the first, so its menu shows "Ctrl+J", not
        // "Enter".
        if (binding.command == command)
            return binding.text;
    }
    return {};
}

}  // namespace s::file::gui::dialogs::fileaccess
