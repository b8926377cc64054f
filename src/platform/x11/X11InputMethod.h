#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace s::platform::x11 {

// The X input method of one connection, through which key presses become text: dead keys and
// compose sequences (Xlib's own method, from the locale's Compose file or XCOMPOSEFILE), and
// the input-method editors of the desktop (XMODIFIERS, e.g. @im=ibus). The method shows its
// pre-edit text in a window of its own (the root style), so the toolkit draws none. Each window
// that takes keys gets an input context; every event goes through filter first, since a method
// may swallow keys (the dead key, the keys of a word being composed) and later hands back the
// text it composed as a key press of its own (key code 0). When no method can be opened, or
// the method goes away (its server ended), keys still give text: the keyboard map's symbols,
// without composition; a method that comes back is taken up again.
class X11InputMethod {
public:
    explicit X11InputMethod(::Display* x);
    ~X11InputMethod();
    X11InputMethod(const X11InputMethod&) = delete;
    X11InputMethod& operator=(const X11InputMethod&) = delete;

    // The process's character type from the environment, as the input methods need it; once,
    // before the first connection. A locale Xlib cannot handle, or the plain C locale, becomes
    // C.UTF-8, so composition gives any character.
    static void prepareLocale();

    // A window that takes keys: an input context for it. Answers further event masks the
    // method needs on the window.
    long attach(::Window window);
    void detach(::Window window);
    // The window got or lost the keyboard.
    void focusChanged(::Window window, bool focused);
    // True when the method took the event (the loop then does nothing more with it).
    bool filter(XEvent& event);
    // The text a key press gives (empty for none): the method's for a window with a context,
    // else the keyboard map's.
    std::string lookup(XKeyEvent& event);

    bool isOpen() const { return m_im != nullptr; }
    // Closes the method: keys give the keyboard map's text from now on.
    void close();

private:
    struct Context {
        ::Window window;
        XIC ic;
    };

    void open();
    XIC createContext(::Window window);
    static void destroyed(XIM im, XPointer self, XPointer);
    static void instantiated(::Display* x, XPointer self, XPointer);

    ::Display* m_x;
    XIM m_im = nullptr;
    XIMStyle m_style = 0;
    std::vector<Context> m_contexts;
    ::Window m_focused = None;
    // A method appeared after it went away: opened at the next event.
    bool m_reopen = false;
    bool m_waitingForMethod = false;
};

}  // namespace s::platform::x11
