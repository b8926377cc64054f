// Messages to and from the windows of other processes of this program (a second copy handing
// over to the first).
#include "platform/x11/X11Display.h"

#include "foundation/AsciiCase.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"
#include "platform/x11/X11Window.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

namespace s::platform::x11 {

ForeignWindow X11Display::findProcessWindow(int pid, const std::string& expectedTitle)
{
    std::vector<::Window> candidates;
    for (long window : cardinals(m_x, m_root, m_atoms.netClientList, XA_WINDOW))
        candidates.push_back(static_cast<::Window>(window));
    // Hidden (withdrawn) windows are in no client list, but they are the root's children.
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_x, m_root, &rootReturn, &parent, &children, &count) && children != nullptr) {
        for (unsigned i = 0; i < count; ++i) {
            if (std::find(candidates.begin(), candidates.end(), children[i]) == candidates.end())
                candidates.push_back(children[i]);
        }
        XFree(children);
    }
    ErrorTrap trap(m_x);  // windows of other clients may go away meanwhile
    for (::Window window : candidates) {
        const std::vector<long> owner = cardinals(m_x, window, m_atoms.netWmPid, XA_CARDINAL);
        if (owner.empty() || owner[0] != pid)
            continue;
        const std::string title = windowTitle(m_x, window, m_atoms.netWmName, m_atoms.utf8String);
        if (expectedTitle.empty() ? !title.empty() : base::startsWithIgnoringAsciiCase(expectedTitle, title))
            return window;
    }
    return 0;
}

bool X11Display::sendToProcessWindow(ForeignWindow window, unsigned code, int timeoutMs)
{
    if (window == 0)
        return false;
    // The answer comes to a window of this connection; the sender may have none of its own yet.
    XSetWindowAttributes attributes{};
    const ::Window replyTo = XCreateWindow(m_x, m_root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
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
    bool sent = false;
    {
        ErrorTrap trap(m_x);
        // No event mask: the event goes to the client that made the window.
        sent = XSendEvent(m_x, static_cast<::Window>(window), False, NoEventMask, &request) != 0 && trap.passed();
    }
    bool handled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (bool answered = !sent; !answered;) {
        XEvent reply;
        if (XCheckTypedWindowEvent(m_x, replyTo, ClientMessage, &reply)) {
            if (reply.xclient.message_type == m_atoms.ostrelReply && reply.xclient.data.l[0] == mine) {
                handled = reply.xclient.data.l[1] != 0;
                answered = true;
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd connection{ConnectionNumber(m_x), POLLIN, 0};
        while (poll(&connection, 1, static_cast<int>(left)) < 0 && errno == EINTR) {
        }
    }
    XDestroyWindow(m_x, replyTo);
    XFlush(m_x);
    return handled;
}

void X11Display::remoteMessage(X11Window& window, const XClientMessageEvent& event)
{
    const auto code = static_cast<unsigned>(event.data.l[0]);
    const bool accepted = acceptsFromOtherProcesses(code);
    if (accepted)
        window.send(code, 0, 0);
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

}  // namespace s::platform::x11
