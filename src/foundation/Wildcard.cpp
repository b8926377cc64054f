#include "foundation/Wildcard.h"

#include "foundation/Utf8.h"

namespace s::base {

namespace {

// The length of the character at text[at]: its UTF-8 sequence, or 1 for a stray byte.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    char32_t code = 0;
    const std::size_t length = decodeUtf8(text, at, code);
    return length == 0 ? 1 : length;
}

}  // namespace

bool hasWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matchesWildcard(std::string_view pattern, std::string_view text)
{
    // Greedy with one point to return to: the last star and where its run ended. A later star
    // makes every earlier choice final, so no step is tried twice per star.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t += characterLength(text, t);
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            resume += characterLength(text, resume);
            t = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace s::base
