#pragma once

#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// Appends text so that it stays on one line of a terminal and can be read back: tab, newline and
// backslash become \t, \n and \\; other control characters (C0, DEL and C1), the characters that
// change the direction of the text around them, and bytes that are not UTF-8 become \xHH, one
// per byte.
void appendEscaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

}  // namespace s::file::gui::dialogs::fileaccess
