#include "changelog/LineText.h"

#include "foundation/HiddenCharacters.h"
#include "foundation/Utf8.h"

namespace s::file::gui::dialogs::fileaccess {

namespace {

void appendHexByte(std::string& out, unsigned char byte)
{
    // Lowercase digits are written; unescape reads either case.
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    // High nibble first: byte 0x1B gives digit 1 and digit 11, so "\x1b".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text)
{
    std::size_t position = 0;
    while (position < text.size()) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte >= 0x20 && byte < 0x7F) {
            // A backslash is doubled so a name that literally contains "\x41" reads back as itself
            // and not as an escape.
            if (byte == '\\')
                out += "\\\\";
            else
                out += static_cast<char>(byte);
            ++position;
            continue;
        }
        if (byte == '\t' || byte == '\n') {
            out += byte == '\t' ? "\\t" : "\\n";
            ++position;
            continue;
        }
        char32_t codePoint = 0;
        // A byte below 0x80 here (a C0 control other than tab or newline, or DEL) skips decoding:
        // length 0 sends it to the hex path alone.
        const std::size_t length = byte >= 0x80 ? base::decodeUtf8(text, position, codePoint) : 0;
        // C1 controls (U+0080 to U+009F) act on terminals like C0 ones.
        if (length == 0 || codePoint < 0xA0 || base::isHiddenCharacter(codePoint)) {
            // A byte that cannot start a sequence is escaped alone, so the byte after it can still
            // start a valid one; a decoded C1 or hidden character is escaped in full, for example
            // U+0085 as two \xHH escapes.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i)
                appendHexByte(out, static_cast<unsigned char>(text[position + i]));
            position += bytes;
            continue;
        }
        out.append(text.substr(position, length));
        position += length;
    }
}

std::string escaped(std::string_view text)
{
    std::string out;
    appendEscaped(out, text);
    return out;
}

bool unescape(std::string_view text, std::string& out)
{
    const auto hexDigit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            out += text[at];
            continue;
        }
        // A lone backslash at the end is a cut-off escape.
        if (++at >= text.size())
            return false;
        switch (text[at]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // The two hex digits must both lie inside the text: with 'x' at index at, at + 2 must
            // be a valid index.
            if (at + 2 >= text.size())
                return false;
            const int high = hexDigit(text[at + 1]);
            const int low = hexDigit(text[at + 2]);
            if (high < 0 || low < 0)
                return false;
            // The raw byte is rebuilt, so bytes that were escaped for not being UTF-8 come back
            // unchanged.
            out += static_cast<char>(high * 16 + low);
            at += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

void appendTabbedLine(std::string& out, std::initializer_list<std::string_view> cells)
{
    // The explicit template argument selects the template; without it the call would resolve to
    // this overload and recurse.
    appendTabbedLine<std::initializer_list<std::string_view>>(out, cells);
}

}  // namespace s::file::gui::dialogs::fileaccess
