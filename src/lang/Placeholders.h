#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace s::lang {

// A pack text with its values put in: "%1" to "%9" stand for the first to the ninth value. A
// number past the values given, and any other '%', stay as they are, so a translation that
// names a value the program does not pass shows the mark rather than failing.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace s::lang
