#pragma once

#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// Appends text with every character case-folded (simple case folding, as the list sorts), so
// that two texts that differ only in case append the same bytes. Bytes that are not well-formed
// UTF-8 are kept as they are: a file name that is not UTF-8 still matches itself.
void appendFolded(std::string& out, std::string_view text);
std::string folded(std::string_view text);

// Whether text is ASCII alone: folding it lowers 'A' to 'Z' and changes nothing else.
bool isAscii(std::string_view text);

// Whether text, with 'A' to 'Z' lowered, contains word (folded, so it holds none of them). For
// ASCII or folded text that is whether its folded form contains the word, found in place: the
// filter box asks it of every path in the log per word typed.
bool containsLowered(std::string_view text, std::string_view word);

}  // namespace s::file::gui::dialogs::fileaccess
