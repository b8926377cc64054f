/*
 * Escapes bidirectional and invisible format characters in UTF-8 text as "<U+XXXX>" tokens.
 * appendVisibly scans bytes, decodes only at possible lead bytes, and copies each untouched run in
 * one append.
 */
#include "foundation/HiddenCharacters.h"

#include "foundation/Utf8.h"

namespace s::base {

namespace {

// The first byte of every hidden character's UTF-8 form: U+061C, U+2000 to U+2FFF, U+F000 to
// U+FFFF. Any other byte is copied without decoding.
bool mayStartHidden(unsigned char byte)
{
    return byte == 0xD8 || byte == 0xE2 || byte == 0xEF;
}

void appendToken(std::string& out, char32_t code)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "<U+";
    // Four hex digits, shifts 12 down to 0, cover every hidden code, all below 0x10000: 0x202E
    // gives "<U+202E>".
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(code >> shift) & 0xF];
    out += '>';
}

}  // namespace

bool isHiddenCharacter(char32_t code)
{
    return code == 0x061C || (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF;
}

void appendVisibly(std::string& out, std::string_view text)
{
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!mayStartHidden(static_cast<unsigned char>(text[at])))
            continue;
        char32_t code = 0;
        const std::size_t length = decodeUtf8(text, at, code);
        if (length == 0 || !isHiddenCharacter(code))
            continue;
        out.append(text, copied, at - copied);
        appendToken(out, code);
        // Skips the rest of the sequence; with "a" U+202E "b", at goes from 1 to 3 and copied
        // becomes 4.
        at += length - 1;
        copied = at + 1;
    }
    out.append(text, copied);
}

std::string visibly(std::string_view text)
{
    std::string out;
    appendVisibly(out, text);
    return out;
}

std::string isolatedVisibly(std::string_view text)
{
    // The isolates are added after escaping, so they stay real characters while any inside the
    // name become tokens.
    std::string out = "\u2068";
    appendVisibly(out, text);
    out += "\u2069";
    return out;
}

}  // namespace s::base
