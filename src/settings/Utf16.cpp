/*
 * Converts UTF-8 text to little-endian UTF-16 registry string data and back. A byte that is not
 * valid UTF-8 becomes the unit 0xDC00 plus the byte, and textOfUtf16 turns units 0xDC80 through
 * 0xDCFF back into single bytes. isPlainString tells whether data survives a trip through text,
 * and firstUnits cuts text to a UTF-16 length.
 */
#include "settings/Utf16.h"

#include "foundation/Utf8.h"

namespace s::reg {

namespace {

constexpr char32_t kEscapedByteBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

void appendUnit(char16_t unit, win::Bytes& out)
{
    // Low byte first.
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

std::size_t unitCount(std::span<const std::uint8_t> data)
{
    // An odd trailing byte is ignored.
    return data.size() / 2;
}

char16_t unitAt(std::span<const std::uint8_t> data, std::size_t index)
{
    return static_cast<char16_t>(data[2 * index] | (data[2 * index + 1] << 8));
}

bool isHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void appendUtf16(std::string_view text, win::Bytes& out)
{
    out.reserve(out.size() + 2 * text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        std::size_t length = base::decodeUtf8(text, at, code);
        if (length == 0) {
            // The invalid byte is kept as one unit, so the reverse conversion can restore it.
            appendUnit(static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(text[at])), out);
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // For example, U+1F600: 0xF600 gives the high unit 0xD83D and the low unit 0xDE00.
            appendUnit(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), out);
            appendUnit(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), out);
        } else {
            appendUnit(static_cast<char16_t>(code), out);
        }
        at += length;
    }
}

win::Bytes stringData(std::string_view text)
{
    win::Bytes data;
    appendUtf16(text, data);
    // The terminating zero unit.
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::string textOfUtf16(std::span<const std::uint8_t> data)
{
    std::string text;
    const std::size_t count = unitCount(data);
    for (std::size_t i = 0; i < count; ++i) {
        char16_t unit = unitAt(data, i);
        // Text ends at the first zero unit, and anything after it is dropped.
        if (unit == 0)
            break;
        if (isHigh(unit) && i + 1 < count && isLow(unitAt(data, i + 1))) {
            char16_t low = unitAt(data, ++i);
            base::appendUtf8(text, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00));
        } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
            text.push_back(static_cast<char>(unit - kEscapedByteBase));
        } else if (isHigh(unit) || isLow(unit)) {
            // Surrogates that are neither in a pair nor escaped bytes become U+FFFD.
            base::appendUtf8(text, kReplacement);
        } else {
            base::appendUtf8(text, unit);
        }
    }
    return text;
}

bool isPlainString(std::span<const std::uint8_t> data)
{
    const std::size_t count = unitCount(data);
    // Plain means an even length, a final zero unit, no earlier zero and only paired surrogates;
    // escaped bytes are lone low surrogates, so they fail this test.
    if (data.size() % 2 != 0 || count == 0 || unitAt(data, count - 1) != 0)
        return false;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        char16_t unit = unitAt(data, i);
        if (unit == 0 || isLow(unit))
            return false;
        if (isHigh(unit)) {
            if (!isLow(unitAt(data, i + 1)))
                return false;
            ++i;
        }
    }
    return true;
}

// An invalid byte counts as one unit, as in appendUtf16, and a pair is never split: "aé😀" cut to 2
// units gives "aé".
std::string_view firstUnits(std::string_view text, std::size_t units)
{
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        std::size_t length = base::decodeUtf8(text, at, code);
        std::size_t width = length != 0 && code >= 0x10000 ? 2 : 1;
        if (used + width > units)
            break;
        used += width;
        at += length == 0 ? 1 : length;
    }
    return text.substr(0, at);
}

}  // namespace s::reg
