#pragma once

#include <string>
#include <string_view>

namespace s::base {

// The characters that change the direction of the text around them or show nothing at all: the
// bidirectional controls and the invisible format characters U+061C, U+200B to U+200F, U+202A to
// U+202E, U+2060 to U+2069 and U+FEFF. A file name holding one can pass for another name:
// "rtl" U+202E "gnp.exe" shows as "rtlexe.png".
bool isHiddenCharacter(char32_t code);

// Appends text with each hidden character written as a visible token, "<U+202E>", and everything
// else (bytes that are not UTF-8 too) as it is. For names wherever they are shown to a person.
void appendVisibly(std::string& out, std::string_view text);
std::string visibly(std::string_view text);

// The same between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: a name set into a sentence
// takes its direction from its own first letter and cannot reorder the words around it.
std::string isolatedVisibly(std::string_view text);

}  // namespace s::base
