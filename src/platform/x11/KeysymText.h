#pragma once

#include <X11/Xlib.h>

#include <string>

namespace s::platform::x11 {

// The text of a key symbol without an input method: the printable Latin-1 symbols and the
// Unicode ones (0x01000000 plus the code point); empty for the others (functions, modifiers,
// dead keys, the older symbol sets of other scripts).
std::string textOfKeysym(KeySym symbol);

}  // namespace s::platform::x11
