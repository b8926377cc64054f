#include "changelog/FoldedText.h"

#include "foundation/AsciiCase.h"
#include "foundation/Utf8.h"
#include "gui/list/TextCompare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace s::file::gui::dialogs::fileaccess {

namespace {

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x80 * kEveryByte;

std::uint64_t wordAt(const char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The length of the run of ASCII bytes (below 0x80) that text starts with, eight at a time.
std::size_t asciiRunLength(std::string_view text)
{
    std::size_t at = 0;
    while (at + 8 <= text.size() && (wordAt(text.data() + at) & kHighBits) == 0)
        at += 8;
    while (at < text.size() && isAscii(text[at]))
        ++at;
    return at;
}

// Writes the ASCII run lowered to to, eight bytes at a time: adding 0x80 - 'A' to a byte below
// 0x80 sets its high bit from 'A' on, adding 0x80 - 'Z' - 1 from past 'Z' on, with no carry
// into the next byte; the bytes between get 0x20 added.
void lowerAsciiRun(std::string_view run, char* to)
{
    std::size_t at = 0;
    for (; at + 8 <= run.size(); at += 8) {
        std::uint64_t word = wordAt(run.data() + at);
        const std::uint64_t fromA = word + (0x80 - 'A') * kEveryByte;
        const std::uint64_t pastZ = word + (0x80 - 'Z' - 1) * kEveryByte;
        word |= (fromA & ~pastZ & kHighBits) >> 2;
        std::memcpy(to + at, &word, sizeof word);
    }
    for (; at < run.size(); ++at)
        to[at] = base::lowerAscii(run[at]);
}

// Sixteen bytes as a vector: a comparison of two gives 0xFF in each byte where they are equal.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 sixteenAt(const char* bytes)
{
    Bytes16 v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// The high bit of each of sixteen bytes (the bytes themselves, or a comparison's 0 and 0xFF), as
// two words of eight bytes in memory order.
template <class Vector>
std::array<std::uint64_t, 2> highBitsOf(Vector bytes)
{
    std::array<std::uint64_t, 2> halves;
    static_assert(sizeof halves == sizeof bytes);
    std::memcpy(halves.data(), &bytes, sizeof halves);
    return {halves[0] & kHighBits, halves[1] & kHighBits};
}

Bytes16 everyByte(unsigned char byte)
{
    return Bytes16{} + byte;
}

// The bit that tells a lower-case ASCII letter from its capital: a byte with it set equals the
// letter when it was either of the two. Other bytes are compared as they are.
unsigned char caseBitOf(char c)
{
    return c >= 'a' && c <= 'z' ? 0x20 : 0;
}

// Whether text starts with word, text's 'A' to 'Z' lowered and word's bytes as they are (a word
// with a capital matches nothing, as in the folded text).
bool sameLowered(std::string_view text, std::string_view word)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (base::lowerAscii(text[i]) != word[i])
            return false;
    }
    return true;
}

// Where a lowered word could start: its first and last bytes, each compared as caseBitOf says.
struct WordEnds {
    explicit WordEnds(std::string_view word)
        : first(everyByte(static_cast<unsigned char>(word.front()))),
          firstCase(everyByte(caseBitOf(word.front()))),
          last(everyByte(static_cast<unsigned char>(word.back()))),
          lastCase(everyByte(caseBitOf(word.back())))
    {
    }
    Bytes16 first, firstCase, last, lastCase;
};

// Whether the word lies at one of the sixteen places from at (each at least word.size() + 15
// bytes before the text's end).
bool foundInSixteen(std::string_view text, std::size_t at, std::string_view word, const WordEnds& ends)
{
    const auto firsts = (sixteenAt(text.data() + at) | ends.firstCase) == ends.first;
    const auto lasts = (sixteenAt(text.data() + at + word.size() - 1) | ends.lastCase) == ends.last;
    const std::array<std::uint64_t, 2> halves = highBitsOf(firsts & lasts);
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint64_t places = halves[half];
        if constexpr (std::endian::native == std::endian::big)
            places = __builtin_bswap64(places);
        for (; places != 0; places &= places - 1) {
            const std::size_t start = at + 8 * half + static_cast<std::size_t>(std::countr_zero(places)) / 8;
            if (sameLowered(text.substr(start, word.size()), word))
                return true;
        }
    }
    return false;
}

}  // namespace

void appendFolded(std::string& out, std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // ASCII (most paths hold nothing else) is lowered in runs, not a byte per append: the
        // filter box folds every path of the log for each word typed.
        const std::size_t run = asciiRunLength(text.substr(at));
        if (run > 0) {
            const std::size_t start = out.size();
            out.resize(start + run);
            lowerAsciiRun(text.substr(at, run), out.data() + start);
            at += run;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        char32_t code = 0;
        const std::size_t length = base::decodeUtf8(text, at, code);
        if (length == 0) {
            out.push_back(static_cast<char>(byte));
            ++at;
            continue;
        }
        base::appendUtf8(out, ::s::gui::listbox2::foldCase(code));
        at += length;
    }
}

std::string folded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

bool isAscii(std::string_view text)
{
    if (text.size() < 16)
        return asciiRunLength(text) == text.size();
    // Sixteen bytes at a time, the last sixteen last (they may overlap bytes seen already).
    Bytes16 seen{};
    for (std::size_t at = 0; at + 16 <= text.size(); at += 16)
        seen |= sixteenAt(text.data() + at);
    seen |= sixteenAt(text.data() + text.size() - 16);
    const std::array<std::uint64_t, 2> halves = highBitsOf(seen);
    return (halves[0] | halves[1]) == 0;
}

bool containsLowered(std::string_view text, std::string_view word)
{
    if (word.empty())
        return true;
    if (word.size() > text.size())
        return false;
    const std::size_t lastStart = text.size() - word.size();
    if (lastStart < 15) {
        // Short texts (a program's name) are tried place by place.
        for (std::size_t start = 0; start <= lastStart; ++start) {
            if (sameLowered(text.substr(start, word.size()), word))
                return true;
        }
        return false;
    }
    // Sixteen places at a time, by the word's first and last bytes; the few places where both
    // are are then compared in full. The last sixteen places may overlap ones already tried.
    const WordEnds ends(word);
    for (std::size_t at = 0;; at += 16) {
        const std::size_t from = std::min(at, lastStart - 15);
        if (foundInSixteen(text, from, word, ends))
            return true;
        if (from + 15 >= lastStart)
            return false;
    }
}

}  // namespace s::file::gui::dialogs::fileaccess
