#pragma once

namespace s::platform::x11 {

struct KeyCode {
    int virtualKey = 0;  // 0 = no virtual key for this keysym
    bool extended = false;
};

// The virtual key of an X keysym as the key's unshifted symbol gives it.
KeyCode virtualKeyOf(unsigned long keysym);
// The unshifted keysym of a virtual key (the first one that gives it); 0 for none.
unsigned long keysymOf(int virtualKey);

}  // namespace s::platform::x11
