/*
 * Reads CLIPBOARD text as a chain of steps, each started by an event. request either starts a
 * transfer or queues one, and start picks the property and hands off to convert, which asks the
 * owner and restarts the timer. filter passes the owner's answers to readProperty, which fills the
 * text through append. finish hands the result on and starts the next waiting request. One
 * transfer at a time lives in m_transfer, m_waiting keeps the rest in arrival order, and m_drain
 * follows the leftover of a cut INCR transfer. timerExpired and forget end a transfer from outside
 * this chain.
 */
#include "platform/x11/X11ClipboardReader.h"

#include "foundation/Utf8.h"

#include <X11/Xatom.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace s::platform::x11 {

// When timerfd_create fails, m_timer stays -1 and every request is refused.
X11ClipboardReader::X11ClipboardReader(::Display* x, std::size_t limit, Delivery deliver)
    : m_x(x),
      m_limit(limit),
      m_deliver(std::move(deliver)),
      m_clipboard(XInternAtom(x, "CLIPBOARD", False)),
      m_utf8(XInternAtom(x, "UTF8_STRING", False)),
      m_textPlain(XInternAtom(x, "text/plain;charset=utf-8", False)),
      m_incr(XInternAtom(x, "INCR", False)),
      m_properties{XInternAtom(x, "_OSTREL_CLIPBOARD", False), XInternAtom(x, "_OSTREL_CLIPBOARD_2", False)},
      m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
{
}

X11ClipboardReader::~X11ClipboardReader()
{
    if (m_timer >= 0)
        close(m_timer);
}

// A second request from the window whose transfer is running raises its count, so finish delivers
// once per request. A request from a window already waiting merges into that entry and keeps the
// first time. Any other window is queued at the end.
bool X11ClipboardReader::request(::Window requestor, Time time)
{
    if (m_timer < 0)
        return false;
    if (!m_transfer) {
        start(requestor, time, 1);
        return true;
    }
    if (m_transfer->requestor == requestor) {
        ++m_transfer->requests;
        return true;
    }
    const auto found = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const Waiting& w) { return w.requestor == requestor; });
    if (found != m_waiting.end())
        ++found->requests;
    else
        m_waiting.push_back({requestor, time, 1});
    return true;
}

void X11ClipboardReader::start(::Window requestor, Time time, int requests)
{
    m_transfer = Transfer{};
    m_transfer->requestor = requestor;
    m_transfer->time = time;
    m_transfer->requests = requests;
    // If this window's earlier transfer is still being drained on the first property, this one
    // takes the second. For example, a drain on _OSTREL_CLIPBOARD of window W sends W's next
    // transfer to _OSTREL_CLIPBOARD_2. In every other case the first property is used.
    const bool draining = m_drain && m_drain->requestor == requestor && m_drain->property == m_properties[0];
    m_transfer->property = m_properties[draining ? 1 : 0];
    // What an earlier transfer left unread must not be taken for this one's answer.
    XDeleteProperty(m_x, requestor, m_transfer->property);
    convert(m_utf8);
}

void X11ClipboardReader::convert(Atom target)
{
    m_transfer->target = target;
    // The flush sends the request at once, and arm restarts the full patience at each step, not
    // once per transfer.
    XConvertSelection(m_x, m_clipboard, target, m_transfer->property, m_transfer->requestor, m_transfer->time);
    XFlush(m_x);
    arm(true);
}

bool X11ClipboardReader::filter(const XEvent& event)
{
    // Drained pieces are taken before the m_transfer check, because draining can go on while no
    // transfer runs.
    if (event.type == PropertyNotify && drain(event.xproperty))
        return true;
    if (!m_transfer)
        return false;
    Transfer& t = *m_transfer;
    if (event.type == SelectionNotify) {
        const XSelectionEvent& e = event.xselection;
        // Once INCR has begun, only PropertyNotify events carry the text.
        if (e.requestor != t.requestor || e.selection != m_clipboard || t.incremental)
            return false;
        // A None property means the owner refused the target: UTF8_STRING is retried as STRING,
        // and a refused STRING ends the transfer.
        if (e.property == None) {
            // An owner without UTF-8 may still have Latin-1 text.
            if (t.target == m_utf8)
                convert(XA_STRING);
            else
                finish(false);
            return true;
        }
        bool empty = false;
        if (!readProperty(&empty))
            finish(false);
        else if (!t.incremental || t.text.size() >= m_limit)
            finish(true);
        else
            arm(true);
        return true;
    }
    if (event.type == PropertyNotify) {
        const XPropertyEvent& e = event.xproperty;
        if (!t.incremental || e.window != t.requestor || e.atom != t.property)
            return false;
        // Only the owner's new pieces count; the deletions are for the owner (which may be this
        // connection's X11Clipboard).
        if (e.state != PropertyNewValue)
            return false;
        bool empty = false;
        if (!readProperty(&empty))
            finish(false);
        else if (empty || t.text.size() >= m_limit)
            finish(true);
        else
            arm(true);
        return true;
    }
    return false;
}

bool X11ClipboardReader::readProperty(bool* empty)
{
    Transfer& t = *m_transfer;
    const std::size_t room = m_limit > t.text.size() ? m_limit - t.text.size() : 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units; one more than the room says whether more is there.
    const long units = static_cast<long>(room / 4 + 1);
    const int status = XGetWindowProperty(m_x, t.requestor, t.property, 0, units, True, AnyPropertyType, &type,
                                          &format, &count, &after, &data);
    if (status != Success)
        return false;
    // The server deletes only a property read to its end.
    if (after > 0)
        XDeleteProperty(m_x, t.requestor, t.property);
    bool text = false;
    if (type == m_incr && !t.incremental) {
        // Deleting the size the owner announced asks for the first piece.
        t.incremental = true;
        text = true;
        *empty = false;
    } else if (format == 8 && (type == m_utf8 || type == m_textPlain || type == XA_STRING) &&
               (!t.incremental || type == t.type || t.type == None)) {
        t.type = type;
        *empty = count == 0;
        append(data, count, type);
        text = true;
    }
    if (data != nullptr)
        XFree(data);
    XFlush(m_x);
    // false for any other type; the callers then end the transfer without text.
    return text;
}

// The callers never let the text exceed m_limit, so the subtraction below cannot wrap.
void X11ClipboardReader::append(const unsigned char* data, std::size_t size, Atom type)
{
    std::string& text = m_transfer->text;
    if (type == XA_STRING) {
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char byte = data[i];
            // For example, with a limit of 5 and 4 bytes kept, byte 0xE9 counts as two and stops
            // the copy before it is added.
            if (text.size() + (byte >= 0x80 ? 2 : 1) > m_limit)
                return;
            base::appendUtf8(text, byte);
        }
        return;
    }
    const std::size_t taken = std::min(size, m_limit - text.size());
    text.append(reinterpret_cast<const char*>(data), taken);
    if (taken == size)
        return;
    // Cut before a character the limit would split.
    std::size_t lead = text.size();
    // This steps back over up to three continuation bytes to the lead byte. For example, with 10
    // bytes whose last two are E2 82, lead stops at 9, where text[8] is E2. That gives a length of
    // 3, and 8 + 3 > 10, so the text is cut to 8.
    while (lead > 0 && text.size() - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return;
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (lead - 1 + length > text.size())
        text.resize(lead - 1);
}

// The transfer is moved out first, so that startNext and the deliveries below can begin a new one.
void X11ClipboardReader::finish(bool received)
{
    Transfer done = std::move(*m_transfer);
    m_transfer.reset();
    arm(false);
    if (done.incremental) {
        // Cut at the limit (or failed) before the owner's empty last piece: the rest is drained,
        // each piece deleted unread, which also asks the owner for the next.
        const bool ended = received && done.text.size() < m_limit;
        if (!ended)
            m_drain = Drain{done.requestor, done.property};
        XDeleteProperty(m_x, done.requestor, done.property);
        XFlush(m_x);
    }
    startNext();
    // Last, since a delivery may ask again.
    for (int i = 0; i < done.requests; ++i)
        m_deliver(done.requestor, received, done.text);
}

// The queue is first-in first-out, and the waiting entry's request count carries over to the
// transfer.
void X11ClipboardReader::startNext()
{
    if (m_transfer || m_waiting.empty())
        return;
    const Waiting next = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    start(next.requestor, next.time, next.requests);
}

bool X11ClipboardReader::drain(const XPropertyEvent& event)
{
    if (!m_drain || event.window != m_drain->requestor || event.atom != m_drain->property)
        return false;
    if (event.state != PropertyNewValue)
        return false;
    // Its size alone: no data is read.
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A length of 0 reads no data, yet after still reports the piece's full size, so 0 means the
    // piece was empty.
    const int status = XGetWindowProperty(m_x, event.window, event.atom, 0, 0, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    if (data != nullptr)
        XFree(data);
    XDeleteProperty(m_x, event.window, event.atom);
    XFlush(m_x);
    // The owner's empty piece ends its transfer.
    if (status != Success || after == 0)
        m_drain.reset();
    return true;
}

// The window's transfer is dropped without any delivery, so the next waiting request starts at
// once.
void X11ClipboardReader::forget(::Window window)
{
    std::erase_if(m_waiting, [&](const Waiting& w) { return w.requestor == window; });
    if (m_drain && m_drain->requestor == window)
        m_drain.reset();
    if (!m_transfer || m_transfer->requestor != window)
        return;
    m_transfer.reset();
    arm(false);
    startNext();
}

void X11ClipboardReader::timerExpired()
{
    std::uint64_t expirations = 0;
    // Reading clears the descriptor's readiness. The descriptor is non-blocking, so a read with
    // nothing due fails and leaves expirations at 0, which ends nothing.
    while (read(m_timer, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    if (m_transfer && expirations > 0)
        finish(false);
}

// A zero it_value disarms the timer, and the zero it_interval makes it one-shot. 5000 ms gives 5 s
// and 0 ns.
void X11ClipboardReader::arm(bool on)
{
    itimerspec spec{};
    if (on) {
        spec.it_value.tv_sec = kPatienceMs / 1000;
        spec.it_value.tv_nsec = static_cast<long>(kPatienceMs % 1000) * 1000000;
    }
    timerfd_settime(m_timer, 0, &spec, nullptr);
}

}  // namespace s::platform::x11
