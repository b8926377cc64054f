#include "view/Shortcuts.h"

#include "platform/Messages.h"

namespace s::file::gui::dialogs::fileaccess {

Shortcut shortcutFor(int virtualKey, bool control)
{
    if (virtualKey == platform::VK_RETURN)
        return Shortcut::Locate;
    if (virtualKey == platform::VK_ESCAPE)
        return Shortcut::ClearFilter;
    if (!control)
        return Shortcut::None;
    switch (virtualKey) {
    case 'E': return Shortcut::StopResume;
    case 'X': return Shortcut::Clear;
    case 'S': return Shortcut::SaveLog;
    case 'J': return Shortcut::Locate;
    case 'A': return Shortcut::SelectAll;
    case 'C': return Shortcut::Copy;
    case 'Q': return Shortcut::Exit;
    case 'F': return Shortcut::Filter;
    default: return Shortcut::None;
    }
}

std::string_view shortcutText(Shortcut shortcut)
{
    switch (shortcut) {
    case Shortcut::StopResume: return "Ctrl+E";
    case Shortcut::Clear: return "Ctrl+X";
    case Shortcut::SaveLog: return "Ctrl+S";
    case Shortcut::Locate: return "Ctrl+J";
    case Shortcut::SelectAll: return "Ctrl+A";
    case Shortcut::Copy: return "Ctrl+C";
    case Shortcut::Exit: return "Ctrl+Q";
    case Shortcut::Filter: return "Ctrl+F";
    case Shortcut::ClearFilter: return "Esc";
    case Shortcut::None: break;
    }
    return {};
}

}  // namespace s::file::gui::dialogs::fileaccess
