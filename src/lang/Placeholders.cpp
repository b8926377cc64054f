/*
 * Builds a pack text by copying the pattern into a new string and replacing each "%" plus digit
 * with the matching value, when one was given.
 */
#include "lang/Placeholders.h"

namespace s::lang {

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            // With two values, "%3" gives index 2, past the end, so the '%' is copied as is and
            // the '3' follows on the next pass.
            if (index < values.size()) {
                text += values.begin()[index];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace s::lang
