// The program's other copies on the display: the running copy's claim (an X selection), the
// hand-over message from a second copy to the first, and the end of a launcher's start-up
// feedback.
#include "platform/x11/X11Display.h"

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/X11Window.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace s::platform::x11 {

namespace {

// Waits for the first event that test takes, up to timeoutMs; false when none came (or the
// connection is gone).
template <class Test>
bool waitForEvent(::Display* x, const bool& lost, int timeoutMs, XEvent* found, Test test)
{
    struct Context {
        Test* test;
    } context{&test};
    const auto matches = [](::Display*, XEvent* event, XPointer arg) -> Bool {
        return (*reinterpret_cast<Context*>(arg)->test)(*event) ? True : False;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (!lost) {
        if (XCheckIfEvent(x, found, matches, reinterpret_cast<XPointer>(&context)))
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        XFlush(x);
        pollfd connection{ConnectionNumber(x), POLLIN, 0};
        while (poll(&connection, 1, static_cast<int>(left)) < 0 && errno == EINTR) {
        }
        // Reads what arrived without blocking, so the check above can see it.
        XEventsQueued(x, QueuedAfterReading);
    }
    return false;
}

// A value of a start-up notification message, quoted.
std::string quoted(const std::string& value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

Time X11Display::serverTime(::Window window)
{
    if (m_lost)
        return CurrentTime;
    // A change of a property is stamped with the server's time, and reported to the window.
    XChangeProperty(m_x, window, m_atoms.ostrelTime, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    const Atom atom = m_atoms.ostrelTime;
    if (!waitForEvent(m_x, m_lost, 1000, &event, [window, atom](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == atom;
        }))
        return CurrentTime;
    return event.xproperty.time;
}

ForeignWindow X11Display::claimRunningCopy(NativeWindow& window, bool takeOver)
{
    if (m_lost)
        return 0;
    const ::Window own = static_cast<X11Window&>(window).handle();
    const std::string name = "_OSTREL_RUNNING_S" + std::to_string(m_screen);
    const Atom selection = XInternAtom(m_x, name.c_str(), False);
    const Time time = serverTime(own);
    // Held, so that no other copy can look between this copy's look and its claim.
    XGrabServer(m_x);
    ::Window holder = XGetSelectionOwner(m_x, selection);
    if (holder == 0 || holder == own || takeOver) {
        XSetSelectionOwner(m_x, selection, own, time);
        holder = XGetSelectionOwner(m_x, selection);
    }
    XUngrabServer(m_x);
    XFlush(m_x);
    return holder == own ? 0 : holder;
}

void X11Display::refuseSelection(const XSelectionRequestEvent& request)
{
    XEvent answer{};
    answer.xselection.type = SelectionNotify;
    answer.xselection.requestor = request.requestor;
    answer.xselection.selection = request.selection;
    answer.xselection.target = request.target;
    answer.xselection.property = 0;
    answer.xselection.time = request.time;
    ErrorTrap trap(m_x);
    XSendEvent(m_x, request.requestor, False, NoEventMask, &answer);
    XFlush(m_x);
}

bool X11Display::sendToProcessWindow(ForeignWindow window, unsigned code, int timeoutMs, std::uint32_t userTime,
                                     std::uint32_t detail)
{
    if (window == 0 || m_lost)
        return false;
    // The answer comes to a window of this connection; the sender may have none of its own yet.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const ::Window replyTo =
        XCreateWindow(m_x, m_root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    if (userTime == 0)
        userTime = static_cast<std::uint32_t>(serverTime(replyTo));
    static std::atomic<long> serial{0};
    const long mine = ++serial;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = static_cast<::Window>(window);
    request.xclient.message_type = m_atoms.ostrelMessage;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(code);
    request.xclient.data.l[1] = static_cast<long>(replyTo);
    request.xclient.data.l[2] = mine;
    request.xclient.data.l[3] = static_cast<long>(userTime);
    request.xclient.data.l[4] = static_cast<long>(detail);
    bool sent = false;
    {
        ErrorTrap trap(m_x);
        // No event mask: the event goes to the client that made the window.
        sent = XSendEvent(m_x, static_cast<::Window>(window), False, NoEventMask, &request) != 0 && trap.passed();
    }
    bool handled = false;
    XEvent reply;
    const Atom answer = m_atoms.ostrelReply;
    if (sent && waitForEvent(m_x, m_lost, timeoutMs, &reply, [replyTo, answer, mine](const XEvent& e) {
            return e.type == ClientMessage && e.xclient.window == replyTo && e.xclient.message_type == answer &&
                   e.xclient.data.l[0] == mine;
        }))
        handled = reply.xclient.data.l[1] != 0;
    if (!m_lost) {
        XDestroyWindow(m_x, replyTo);
        XFlush(m_x);
    }
    return handled;
}

void X11Display::remoteMessage(X11Window& window, const XClientMessageEvent& event)
{
    const auto code = static_cast<unsigned>(event.data.l[0]);
    const auto userTime = static_cast<std::uint32_t>(event.data.l[3]);
    const bool accepted = acceptsFromOtherProcesses(code);
    if (accepted) {
        // The other copy was started by the user at that time: coming forward answers it.
        noteUserTime(userTime);
        window.send(code, static_cast<WParam>(userTime),
                    static_cast<LParam>(static_cast<std::uint32_t>(event.data.l[4])));
    }
    const auto replyTo = static_cast<::Window>(event.data.l[1]);
    if (replyTo == 0)
        return;
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = replyTo;
    reply.xclient.message_type = m_atoms.ostrelReply;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = event.data.l[2];
    reply.xclient.data.l[1] = accepted ? 1 : 0;
    // A sender that has given up has destroyed the window: the error is ignored.
    XSendEvent(m_x, replyTo, False, NoEventMask, &reply);
    XFlush(m_x);
}

void X11Display::completeStartup(const std::string& startupId)
{
    if (startupId.empty() || m_lost)
        return;
    // The start-up notification's "remove" message, with its terminating null, in pieces of 20
    // bytes: the first typed BEGIN, the rest continuations, all from one window of this client.
    const std::string message = "remove: ID=" + quoted(startupId);
    const ::Window from = XCreateSimpleWindow(m_x, m_root, -100, -100, 1, 1, 0, 0, 0);
    const std::size_t length = message.size() + 1;
    for (std::size_t at = 0; at < length; at += 20) {
        XEvent piece{};
        piece.xclient.type = ClientMessage;
        piece.xclient.window = from;
        piece.xclient.message_type = at == 0 ? m_atoms.netStartupInfoBegin : m_atoms.netStartupInfo;
        piece.xclient.format = 8;
        std::memcpy(piece.xclient.data.b, message.c_str() + at, std::min<std::size_t>(20, length - at));
        XSendEvent(m_x, m_root, False, PropertyChangeMask, &piece);
    }
    XDestroyWindow(m_x, from);
    XFlush(m_x);
}

}  // namespace s::platform::x11
