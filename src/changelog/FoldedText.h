#pragma once

#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// Appends text with every character case-folded (simple case folding, as the list sorts), so
// that two texts that differ only in case append the same bytes. Bytes that are not well-formed
// UTF-8 are kept as they are: a file name that is not UTF-8 still matches itself.
void appendFolded(std::string& out, std::string_view text);
std::string folded(std::string_view text);

}  // namespace s::file::gui::dialogs::fileaccess
