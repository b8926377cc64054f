#include "platform/x11/X11Clipboard.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace s::platform::x11 {

namespace {

// One request carries at most this much of a property, so that a slow requestor is never sent
// a large block at once.
constexpr std::size_t kLargestPiece = 256 * 1024;
// A requestor that went away in the middle of a transfer never deletes its property again; the
// oldest such transfers are forgotten beyond this many.
constexpr std::size_t kMostTransfers = 16;

}  // namespace

X11Clipboard::X11Clipboard(::Display* x, std::function<bool(::Window)> ownWindow)
    : m_x(x),
      m_ownWindow(std::move(ownWindow)),
      m_clipboard(XInternAtom(x, "CLIPBOARD", False)),
      m_targets(XInternAtom(x, "TARGETS", False)),
      m_timestamp(XInternAtom(x, "TIMESTAMP", False)),
      m_utf8(XInternAtom(x, "UTF8_STRING", False)),
      m_textPlain(XInternAtom(x, "text/plain;charset=utf-8", False)),
      m_incr(XInternAtom(x, "INCR", False))
{
    // The request's limit is in units of four bytes; room is left for the request's own fields.
    long units = XExtendedMaxRequestSize(x);
    if (units == 0)
        units = XMaxRequestSize(x);
    m_chunk = std::min(kLargestPiece, static_cast<std::size_t>(units) * 4 - 256);
}

bool X11Clipboard::offer(::Window owner, std::string text, Time time)
{
    XSetSelectionOwner(m_x, m_clipboard, owner, time);
    if (XGetSelectionOwner(m_x, m_clipboard) != owner)
        return false;
    m_owner = owner;
    m_time = time;
    m_text = std::move(text);
    return true;
}

void X11Clipboard::forgetOwner(::Window owner)
{
    if (owner != m_owner)
        return;
    m_owner = None;
    m_text.clear();
    m_transfers.clear();
}

bool X11Clipboard::filter(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.selection != m_clipboard)
            return false;
        answer(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.selection != m_clipboard)
            return false;
        if (event.xselectionclear.window == m_owner) {
            m_owner = None;
            m_text.clear();
        }
        return true;
    case PropertyNotify:
        for (const Transfer& transfer : m_transfers) {
            if (transfer.requestor == event.xproperty.window) {
                continueTransfer(event.xproperty);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void X11Clipboard::answer(const XSelectionRequestEvent& request)
{
    // Clients of the obsolete protocol give no property: the target names it.
    const Atom property = request.property != None ? request.property : request.target;
    bool served = false;
    if (m_owner != None && request.owner == m_owner &&
        (request.time == CurrentTime || m_time == CurrentTime || request.time >= m_time)) {
        if (request.target == m_targets) {
            const Atom targets[] = {m_targets, m_timestamp, m_utf8, m_textPlain};
            XChangeProperty(m_x, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            served = true;
        } else if (request.target == m_timestamp) {
            const long time = static_cast<long>(m_time);
            XChangeProperty(m_x, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
            served = true;
        } else if (request.target == m_utf8 || request.target == m_textPlain) {
            if (m_text.size() <= m_chunk) {
                XChangeProperty(m_x, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(m_text.data()),
                                static_cast<int>(m_text.size()));
            } else {
                // The requestor deletes the property to ask for each next piece.
                watchRequestor(request.requestor, true);
                const long size = static_cast<long>(m_text.size());
                XChangeProperty(m_x, request.requestor, property, m_incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                std::erase_if(m_transfers, [&](const Transfer& t) {
                    return t.requestor == request.requestor && t.property == property;
                });
                if (m_transfers.size() >= kMostTransfers)
                    m_transfers.erase(m_transfers.begin());
                m_transfers.push_back({request.requestor, property, request.target, 0, false});
            }
            served = true;
        }
    }
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.display = m_x;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = served ? property : None;
    notify.xselection.time = request.time;
    XSendEvent(m_x, request.requestor, False, NoEventMask, &notify);
}

void X11Clipboard::continueTransfer(const XPropertyEvent& event)
{
    const auto found = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if (found == m_transfers.end() || event.state != PropertyDelete)
        return;
    Transfer& transfer = *found;
    if (transfer.ended) {
        watchRequestor(transfer.requestor, false);
        m_transfers.erase(found);
        return;
    }
    // The text may have changed meanwhile: the transfer ends where the text does.
    const std::size_t left = transfer.offset < m_text.size() ? m_text.size() - transfer.offset : 0;
    const std::size_t piece = std::min(left, m_chunk);
    XChangeProperty(m_x, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_text.data() + transfer.offset), static_cast<int>(piece));
    transfer.offset += piece;
    transfer.ended = piece == 0;
}

void X11Clipboard::watchRequestor(::Window requestor, bool on)
{
    // Another client's window: this connection's events on it are only ours to choose.
    if (!m_ownWindow || !m_ownWindow(requestor))
        XSelectInput(m_x, requestor, on ? PropertyChangeMask : NoEventMask);
}

}  // namespace s::platform::x11
