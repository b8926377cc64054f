/*
 * Turns key events into text through an X input method, falling back to Xlib's own composition and
 * then to the keyboard map alone. open asks for the method XMODIFIERS names; when that fails it
 * registers for the server's appearance and opens Xlib's local method with @im=none. Each attached
 * window keeps one input context in m_contexts, and open rebuilds them all and gives the focus
 * back to m_focused. The destroy and appearance callbacks only set m_reopen, so the reopen itself
 * runs in filter at the next event. prepareLocale has to run before the first connection, since
 * opening a method depends on the locale and its modifiers.
 */
#include "platform/x11/X11InputMethod.h"

#include "platform/x11/KeysymText.h"

#include <X11/Xlocale.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace s::platform::x11 {

namespace {

bool isPlainC(const char* locale)
{
    // A null answer (setlocale could not apply the environment's locale) counts as plain C too.
    return locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

// Whether XMODIFIERS names an input-method server (@im=ibus), rather than Xlib's own method.
bool environmentNamesServer()
{
    const char* modifiers = std::getenv("XMODIFIERS");
    if (modifiers == nullptr)
        return false;
    const std::string_view all(modifiers);
    const std::size_t at = all.find("@im=");
    if (at == std::string_view::npos)
        return false;
    // For "@im=ibus@other", the text after "@im=" is "ibus@other" and the cut at the next '@'
    // leaves "ibus"; an empty name gives false.
    std::string_view name = all.substr(at + 4);
    name = name.substr(0, name.find('@'));
    return !name.empty() && name != "none" && name != "local";
}

}  // namespace

void X11InputMethod::prepareLocale()
{
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (isPlainC(chosen) || !XSupportsLocale()) {
        // The fallback order is C.UTF-8 if Xlib supports it, else plain C.
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr || !XSupportsLocale())
            std::setlocale(LC_CTYPE, "C");
    }
    // An empty string makes Xlib take the modifiers from XMODIFIERS.
    XSetLocaleModifiers("");
}

X11InputMethod::X11InputMethod(::Display* x) : m_x(x)
{
    open();
}

X11InputMethod::~X11InputMethod()
{
    close();
    if (m_waitingForMethod)
        XUnregisterIMInstantiateCallback(m_x, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                         reinterpret_cast<XPointer>(this));
}

void X11InputMethod::open()
{
    m_reopen = false;
    // Unregistering first keeps a reopen from registering the same callback a second time.
    if (m_waitingForMethod) {
        XUnregisterIMInstantiateCallback(m_x, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                         reinterpret_cast<XPointer>(this));
        m_waitingForMethod = false;
    }
    // Every context belongs to the old method, so all of them are destroyed before the new one
    // opens.
    close();
    m_im = XOpenIM(m_x, nullptr, nullptr, nullptr);
    if (m_im == nullptr) {
        // The server the environment names is not running: Xlib's own composition meanwhile,
        // and the server when it starts.
        if (environmentNamesServer()) {
            // The callback only sets m_reopen, and the next filter call reopens.
            m_waitingForMethod = XRegisterIMInstantiateCallback(m_x, nullptr, nullptr, nullptr,
                                                                &X11InputMethod::instantiated,
                                                                reinterpret_cast<XPointer>(this)) == True;
        }
        XSetLocaleModifiers("@im=none");
        m_im = XOpenIM(m_x, nullptr, nullptr, nullptr);
        // The modifiers go back to XMODIFIERS so that a later reopen tries the server again.
        XSetLocaleModifiers("");
    }
    if (m_im == nullptr)
        return;
    XIMStyles* styles = nullptr;
    m_style = 0;
    // XGetIMValues answers null on success.
    if (XGetIMValues(m_im, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
        // The method's own window shows what is being composed (root style); else nothing is
        // shown while composing (a method that composes only dead keys needs nothing).
        for (unsigned short i = 0; i < styles->count_styles; ++i) {
            const XIMStyle style = styles->supported_styles[i];
            // Nothing-styles win whatever their place in the list; None-styles are taken only
            // while nothing is chosen.
            if (style == (XIMPreeditNothing | XIMStatusNothing))
                m_style = style;
            else if (style == (XIMPreeditNone | XIMStatusNone) && m_style == 0)
                m_style = style;
        }
        XFree(styles);
    }
    // With no usable style the method is closed, contexts stay null, and lookup uses the keyboard
    // map.
    if (m_style == 0) {
        XCloseIM(m_im);
        m_im = nullptr;
        return;
    }
    XIMCallback destroy{reinterpret_cast<XPointer>(this), &X11InputMethod::destroyed};
    XSetIMValues(m_im, XNDestroyCallback, &destroy, nullptr);
    // Contexts of windows attached before this open are made again; the focused one gets the focus
    // back.
    for (Context& c : m_contexts) {
        c.ic = createContext(c.window);
        if (c.ic != nullptr && c.window == m_focused)
            XSetICFocus(c.ic);
    }
}

void X11InputMethod::close()
{
    for (Context& c : m_contexts) {
        if (c.ic != nullptr)
            XDestroyIC(c.ic);
        c.ic = nullptr;
    }
    if (m_im != nullptr)
        XCloseIM(m_im);
    m_im = nullptr;
}

XIC X11InputMethod::createContext(::Window window)
{
    if (m_im == nullptr)
        return nullptr;
    return XCreateIC(m_im, XNInputStyle, m_style, XNClientWindow, window, XNFocusWindow, window, nullptr);
}

long X11InputMethod::attach(::Window window)
{
    XIC ic = createContext(window);
    m_contexts.push_back({window, ic});
    unsigned long events = 0;
    // A failed query gives 0, so the window asks for no extra events.
    if (ic != nullptr && XGetICValues(ic, XNFilterEvents, &events, nullptr) != nullptr)
        events = 0;
    return static_cast<long>(events);
}

void X11InputMethod::detach(::Window window)
{
    const auto found = std::find_if(m_contexts.begin(), m_contexts.end(), [&](const Context& c) { return c.window == window; });
    // An unknown window is ignored; only the first matching context is removed.
    if (found == m_contexts.end())
        return;
    if (found->ic != nullptr)
        XDestroyIC(found->ic);
    m_contexts.erase(found);
    if (m_focused == window)
        m_focused = None;
}

void X11InputMethod::focusChanged(::Window window, bool focused)
{
    // The focus is tracked even for windows without a context, so that open can restore it later.
    if (focused)
        m_focused = window;
    else if (m_focused == window)
        m_focused = None;
    for (const Context& c : m_contexts) {
        if (c.window == window && c.ic != nullptr) {
            if (focused)
                XSetICFocus(c.ic);
            else
                XUnsetICFocus(c.ic);
        }
    }
}

bool X11InputMethod::filter(XEvent& event)
{
    // The reopen happens here, outside Xlib's callbacks.
    if (m_reopen)
        open();
    // None lets Xlib use the event's own window.
    return XFilterEvent(&event, None) == True;
}

std::string X11InputMethod::lookup(XKeyEvent& event)
{
    const auto found = std::find_if(m_contexts.begin(), m_contexts.end(),
                                    [&](const Context& c) { return c.window == event.window; });
    // Without a context (never attached, or the method gone), only the keysym's text is given.
    if (found == m_contexts.end() || found->ic == nullptr) {
        KeySym symbol = NoSymbol;
        XLookupString(&event, nullptr, 0, &symbol, nullptr);
        return textOfKeysym(symbol);
    }
    std::array<char, 64> buffer{};
    KeySym symbol = NoSymbol;
    Status status = 0;
    // A 64-byte buffer covers the usual key; on XBufferOverflow the length is the size needed, and
    // the second call reads into exactly that many bytes.
    int length = Xutf8LookupString(found->ic, &event, buffer.data(), static_cast<int>(buffer.size()), &symbol, &status);
    if (status == XBufferOverflow && length > 0) {
        // A long commit of an input-method editor.
        std::string text(static_cast<std::size_t>(length), '\0');
        length = Xutf8LookupString(found->ic, &event, text.data(), length, &symbol, &status);
        if (status != XLookupChars && status != XLookupBoth)
            return {};
        text.resize(static_cast<std::size_t>(std::max(length, 0)));
        return text;
    }
    // XLookupKeySym and XLookupNone carry no text.
    if (status != XLookupChars && status != XLookupBoth)
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
}

void X11InputMethod::destroyed(XIM, XPointer self, XPointer)
{
    // The method's server ended: its contexts are gone with it. Xlib's own composition takes
    // over at the next event, and the server when it comes back.
    auto* method = reinterpret_cast<X11InputMethod*>(self);
    // The handles are only cleared, not destroyed, so close later skips them.
    method->m_im = nullptr;
    for (Context& c : method->m_contexts)
        c.ic = nullptr;
    method->m_reopen = true;
}

void X11InputMethod::instantiated(::Display*, XPointer self, XPointer)
{
    // No XOpenIM here: open runs from filter and unregisters this callback.
    reinterpret_cast<X11InputMethod*>(self)->m_reopen = true;
}

}  // namespace s::platform::x11
