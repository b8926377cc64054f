#pragma once

#include <string_view>

namespace s::base {

// Whether a pattern has a wildcard character ('*' or '?').
bool hasWildcard(std::string_view pattern);

// Whether text matches the whole pattern: '*' stands for any run of characters (none too), '?'
// for exactly one character (one UTF-8 sequence, or one byte that is not part of one); every
// other byte stands for itself. Both sides are compared as given (fold them first to ignore
// case). Takes at most pattern size times text size steps, whatever the stars.
bool matchesWildcard(std::string_view pattern, std::string_view text);

}  // namespace s::base
