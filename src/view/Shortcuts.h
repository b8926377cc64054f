#pragma once

#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The keys users of file-monitoring tools expect beside the menus, each bound to a command of the
// view's command table (FileAccessMenus.h): Ctrl+E Stop/Resume, Ctrl+X Clear, Ctrl+S Save Log,
// Ctrl+J and Enter locate the selected rows, Ctrl+A select all, Ctrl+C copy them, Ctrl+F the
// filter box, Escape empties it, Ctrl+Q Exit.

// The command of a key (with Ctrl held or not); 0 for none.
int commandForKey(int virtualKey, bool control);

// The key of a command as a menu shows it beside the item ("Ctrl+E"); empty for none.
std::string_view shortcutText(int command);

}  // namespace s::file::gui::dialogs::fileaccess
