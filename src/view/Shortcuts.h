#pragma once

#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The keys users of file-monitoring tools expect beside the menus.
enum class Shortcut { None, StopResume, Clear, SaveLog, Locate, SelectAll, Copy, Exit, Filter, ClearFilter };

// Ctrl+E Stop/Resume, Ctrl+X Clear, Ctrl+S Save Log, Ctrl+J and Enter locate the selected
// rows, Ctrl+A select all, Ctrl+C copy them, Ctrl+Q Exit, Ctrl+F goes to the filter box and
// Escape empties it.
Shortcut shortcutFor(int virtualKey, bool control);

// The key as a menu shows it beside the item ("Ctrl+E"); empty for none.
std::string_view shortcutText(Shortcut shortcut);

}  // namespace s::file::gui::dialogs::fileaccess
