#pragma once

#include <string>
#include <string_view>

namespace s::gui::listbox2 {

// The simple case folding of a code point (one code point to one, as Unicode defines it).
char32_t foldCase(char32_t code);

// Compares UTF-8 texts without regard to case (simple case folding) code point by code point over
// their common length; then the shorter text first. A byte that is not part of well-formed UTF-8
// counts as one code point of its own, after every character, so such names still order by
// their bytes. Returns -1, 0 or 1.
int compareCaseless(std::string_view a, std::string_view b);

// The UTF-16 little-endian bytes of a UTF-8 text; bytes that are not well-formed UTF-8 become
// U+FFFD, as they are shown.
std::string toUtf16Le(std::string_view utf8);

// Compares byte by byte over the common length, then the shorter first. Returns -1, 0 or 1.
int compareBytes(std::string_view a, std::string_view b);

}  // namespace s::gui::listbox2
