#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace s::platform::x11 {

// The CLIPBOARD selection of one X connection, as the ICCCM has a selection owner serve it: the
// text is offered as UTF8_STRING (and text/plain;charset=utf-8), TARGETS and TIMESTAMP are
// answered, and a text larger than one request goes in INCR steps, each written when the
// requestor has deleted the one before. Requests for other selections or targets are refused.
class X11Clipboard {
public:
    // ownWindow tells the connection's own windows: a requestor among them (a paste of our own
    // text) already hears its property changes, and its events are never changed here.
    X11Clipboard(::Display* x, std::function<bool(::Window)> ownWindow);
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Makes owner the clipboard's owner with text; false when the server gave it to no one (a
    // later owner already had it by time).
    bool offer(::Window owner, std::string text, Time time);
    // The owner window is going: the clipboard is left (another program's text is not kept).
    void forgetOwner(::Window owner);

    // Takes the events that are the clipboard's: requests, the loss of the selection, and the
    // requestors' deletions during INCR transfers. True when the event was taken.
    bool filter(const XEvent& event);

    // The largest piece written at once; larger texts go in INCR steps.
    std::size_t chunkSize() const { return m_chunk; }

private:
    struct Transfer {
        ::Window requestor = None;
        Atom property = None;
        Atom type = None;
        std::size_t offset = 0;
        // The empty piece that ends the transfer has been written.
        bool ended = false;
    };

    void answer(const XSelectionRequestEvent& request);
    void continueTransfer(const XPropertyEvent& event);

    // Follows an INCR transfer's deletions on a requestor's window.
    void watchRequestor(::Window requestor, bool on);

    ::Display* m_x;
    std::function<bool(::Window)> m_ownWindow;
    Atom m_clipboard;
    Atom m_targets;
    Atom m_timestamp;
    Atom m_utf8;
    Atom m_textPlain;
    Atom m_incr;
    ::Window m_owner = None;
    Time m_time = CurrentTime;
    std::string m_text;
    std::size_t m_chunk;
    std::vector<Transfer> m_transfers;
};

}  // namespace s::platform::x11
