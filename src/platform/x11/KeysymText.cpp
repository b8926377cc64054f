#include "platform/x11/KeysymText.h"

namespace s::platform::x11 {

void appendCodePoint(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string textOfKeysym(KeySym symbol)
{
    char32_t code = 0;
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF))
        code = static_cast<char32_t>(symbol);
    else if (symbol >= 0x010000A0 && symbol <= 0x0110FFFF)
        code = static_cast<char32_t>(symbol - 0x01000000);
    // Surrogates are no characters.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    std::string text;
    appendCodePoint(text, code);
    return text;
}

}  // namespace s::platform::x11
