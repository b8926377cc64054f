#include "changelog/FoldedText.h"

#include "foundation/Utf8.h"
#include "gui/list/TextCompare.h"

#include <cstdint>
#include <cstring>

namespace s::file::gui::dialogs::fileaccess {

namespace {

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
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
        to[at] = lowerAscii(run[at]);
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

}  // namespace s::file::gui::dialogs::fileaccess
