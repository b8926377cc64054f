#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace s::platform::x11 {

// Reads the text of the CLIPBOARD selection for the windows of one X connection, as an ICCCM
// requestor: UTF8_STRING, else STRING (Latin-1, turned into UTF-8) when the owner refuses it,
// large texts in INCR steps. Nothing waits: each step is an event the loop hands to filter, and
// a time-out (a timerfd the loop watches) ends a transfer whose owner stops answering. At most
// limit bytes are kept (cut at a character's start): the text is delivered there, and the rest
// of an INCR transfer is drained without being read, into a property of its own, so that the
// owner is not left waiting and its late pieces never mix with the next transfer's. One
// transfer runs at a time: a request of the same window joins it, others wait their turn.
class X11ClipboardReader {
public:
    // The end of one request: the window that asked, whether text came, and the text (as the
    // owner gave it: not checked as UTF-8).
    using Delivery = std::function<void(::Window requestor, bool received, const std::string& text)>;

    // How long an owner may take to answer, and between the pieces of an INCR transfer.
    static constexpr int kPatienceMs = 5000;

    X11ClipboardReader(::Display* x, std::size_t limit, Delivery deliver);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Asks for the text on behalf of requestor (a window of the connection that selects property
    // changes), at time (the user's action that asked). False when no time-out can be kept.
    bool request(::Window requestor, Time time);
    // Takes the events of a transfer: the owner's answer and the pieces of an INCR transfer.
    bool filter(const XEvent& event);
    // The window is going: its requests end without an answer.
    void forget(::Window window);

    // The descriptor that becomes readable when a transfer has waited too long; the loop
    // watches it and then calls timerExpired.
    int timerDescriptor() const { return m_timer; }
    void timerExpired();

private:
    struct Transfer {
        ::Window requestor = None;
        Atom property = None;
        Time time = CurrentTime;
        Atom target = None;
        Atom type = None;  // of the pieces, for INCR
        bool incremental = false;
        int requests = 1;  // answers owed to the requestor
        std::string text;
    };

    void start(::Window requestor, Time time, int requests);
    void convert(Atom target);
    // Reads the property the owner wrote; false when its type is not text.
    bool readProperty(bool* empty);
    void append(const unsigned char* data, std::size_t size, Atom type);
    void finish(bool received);
    // The next waiting request's transfer, if any.
    void startNext();
    // One step of draining the rest of an INCR transfer that was cut at the limit.
    bool drain(const XPropertyEvent& event);
    void arm(bool on);

    ::Display* m_x;
    std::size_t m_limit;
    Delivery m_deliver;
    Atom m_clipboard;
    Atom m_utf8;
    Atom m_textPlain;
    Atom m_incr;
    // Transfers take turns between two properties, so that one being drained is never the
    // property of the next.
    Atom m_properties[2];
    int m_timer = -1;
    std::optional<Transfer> m_transfer;
    struct Waiting {
        ::Window requestor;
        Time time;
        int requests;
    };
    std::vector<Waiting> m_waiting;
    struct Drain {
        ::Window requestor = None;
        Atom property = None;
    };
    std::optional<Drain> m_drain;
};

}  // namespace s::platform::x11
