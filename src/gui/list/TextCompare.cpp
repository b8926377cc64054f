/*
 * Orders and converts UTF-8 names. compareCaseless folds each code point through nextFolded and
 * foldCase and compares the folded values, compareBytes compares raw bytes, and toUtf16Le
 * re-encodes a name. Decoding goes through base::decodeUtf8, and a length of 0 from it is taken as
 * one malformed byte that is stepped over alone.
 */
#include "gui/list/TextCompare.h"

#include "foundation/Utf8.h"
#include "gui/list/CaseFoldingTable.h"

#include <algorithm>
#include <cstring>

namespace s::gui::listbox2 {

namespace {

// Malformed bytes rank after every code point, in byte order.
constexpr char32_t kMalformedBase = 0x110000;

// Each comparison gives 0 or 1, so the difference is -1, 0 or 1.
int sign(long long value)
{
    return (value > 0) - (value < 0);
}

// The folded code point at text[at]; advances at.
char32_t nextFolded(std::string_view text, std::size_t& at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        ++at;
        // ASCII is folded here, only A to Z, without a table lookup.
        return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
    }
    char32_t code = 0;
    const std::size_t length = base::decodeUtf8(text, at, code);
    if (length == 0) {
        ++at;
        // A malformed byte maps above every code point, offset by its own value, so two malformed
        // bytes compare by byte.
        return kMalformedBase + byte;
    }
    at += length;
    return foldCase(code);
}

}  // namespace

char32_t foldCase(char32_t code)
{
    const FoldRun* end = kFoldRuns + kFoldRunCount;
    // upper_bound finds the first run that starts after code, so the run before it is the one that
    // can hold it; the code must lie within that run and on its step to be moved by delta.
    const FoldRun* run = std::upper_bound(kFoldRuns, end, code, [](char32_t c, const FoldRun& r) { return c < r.first; });
    if (run == kFoldRuns)
        return code;
    --run;
    if (code > run->last || (code - run->first) % run->step != 0)
        return code;
    return static_cast<char32_t>(static_cast<std::int32_t>(code) + run->delta);
}

int compareCaseless(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextFolded(a, i);
        const char32_t y = nextFolded(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Once one side runs out, the side with bytes left ranks after: when a is longer this is 1 - 0
    // = 1.
    return (i < a.size()) - (j < b.size());
}

std::string toUtf16Le(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&out](char32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>((unit >> 8) & 0xFF));
    };
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = base::decodeUtf8(utf8, at, code);
        if (length == 0) {
            code = 0xFFFD;
            ++at;
        } else {
            at += length;
        }
        // Above U+FFFF a surrogate pair is written; for U+1F600, code becomes 0xF600, the high
        // unit 0xD83D and the low unit 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return out;
}

int compareBytes(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp's result is reduced to -1, 0 or 1; when the common bytes are equal the lengths
    // decide.
    if (common > 0) {
        if (const int r = std::memcmp(a.data(), b.data(), common); r != 0)
            return sign(r);
    }
    return sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

}  // namespace s::gui::listbox2
