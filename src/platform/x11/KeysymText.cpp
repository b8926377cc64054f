/*
 * Turns a key symbol into UTF-8 text, taking Latin-1 symbols as they are and subtracting
 * 0x01000000 from Unicode symbols.
 */
#include "platform/x11/KeysymText.h"

#include "foundation/Utf8.h"

namespace s::platform::x11 {

std::string textOfKeysym(KeySym symbol)
{
    char32_t code = 0;
    // For example, 0x01000101 minus 0x01000000 gives code point 0x101.
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF))
        code = static_cast<char32_t>(symbol);
    else if (symbol >= 0x010000A0 && symbol <= 0x0110FFFF)
        code = static_cast<char32_t>(symbol - 0x01000000);
    // Surrogates are no characters.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    std::string text;
    base::appendUtf8(text, code);
    return text;
}

}  // namespace s::platform::x11
