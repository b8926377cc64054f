#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// Appends text so that it stays on one line of a terminal and can be read back: tab, newline and
// backslash become \t, \n and \\; other control characters (C0, DEL and C1), the characters that
// change the direction of the text around them or show nothing (base::isHiddenCharacter, the
// ones the window shows as tokens), and bytes that are not UTF-8 become \xHH, one per byte.
void appendEscaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);
// Reads an escaped text back (\t, \n, \\ and \xHH). False for a backslash followed by anything
// else, or cut off.
bool unescape(std::string_view text, std::string& out);

// Appends the texts escaped, separated by tabs, and a newline: one line of the program's output
// for a row of cells.
void appendTabbedLine(std::string& out, std::initializer_list<std::string_view> cells);
template <class Cells>
void appendTabbedLine(std::string& out, const Cells& cells)
{
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first)
            out += '\t';
        first = false;
        appendEscaped(out, cell);
    }
    out += '\n';
}

}  // namespace s::file::gui::dialogs::fileaccess
