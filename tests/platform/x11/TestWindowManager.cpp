/*
 * Becomes the window manager: it selects redirection on the root so other clients' map and
 * configure requests come to handle() on the event thread, and it advertises itself through
 * _NET_SUPPORTING_WM_CHECK and _NET_SUPPORTED. Map requests may first pass through wrap(), which
 * puts the window in a frame at the screen's corner and remembers where the window was.
 * placeFrames() later moves those frames from a second connection. The mutex guards the frames and
 * activations that the event thread writes and the test thread reads.
 */
#include "TestWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace s::testing {

TestWindowManager::TestWindowManager(Framing framing) : m_framing(framing)
{
    auto* x = static_cast<::Display*>(display());
    if (x == nullptr)
        return;
    const ::Window root = DefaultRootWindow(x);
    // Only one client can hold SubstructureRedirect on the root. Holding it is what turns other
    // clients' map and configure calls into requests that only this client carries out.
    XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
    m_check = XCreateSimpleWindow(x, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    const long checkWindow = static_cast<long>(m_check);
    XChangeProperty(x, m_check, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&checkWindow), 1);
    m_activeAtom = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    const long supported[] = {static_cast<long>(m_activeAtom)};
    XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 1);
    // The root and the check window both name the check window, the chain a client follows to tell
    // that a manager is running.
    XChangeProperty(x, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&checkWindow),
                    1);
    XSync(x, False);
    start();
}

TestWindowManager::~TestWindowManager()
{
    stop();
    auto* x = static_cast<::Display*>(display());
    if (x == nullptr)
        return;
    const ::Window root = DefaultRootWindow(x);
    // Removing both properties leaves the root as it was, so a later test's SetUp again finds no
    // window manager.
    XDeleteProperty(x, root, XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False));
    XSync(x, False);
}

std::vector<TestWindowManager::Activation> TestWindowManager::activations() const
{
    std::lock_guard lock(m_mutex);
    return m_activations;
}

void TestWindowManager::handle(void* raw)
{
    auto* x = static_cast<::Display*>(display());
    const XEvent& event = *static_cast<XEvent*>(raw);
    if (event.type == MapRequest) {
        // The wrap comes before the map, so the window first appears inside its frame.
        if (m_framing != Framing::Plain)
            wrap(event.xmaprequest.window);
        XMapWindow(x, event.xmaprequest.window);
    } else if (event.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = event.xconfigurerequest;
        // Fields in XWindowChanges order (x, y, width, height, border_width, sibling, stack_mode);
        // value_mask carries over which of them the client set, so only those are applied.
        XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(x, r.window, static_cast<unsigned>(r.value_mask), &changes);
    } else if (event.type == ClientMessage && event.xclient.message_type == m_activeAtom) {
        std::lock_guard lock(m_mutex);
        m_activations.push_back(
            {event.xclient.window, event.xclient.data.l[0], static_cast<std::uint32_t>(event.xclient.data.l[1])});
    }
}

void TestWindowManager::wrap(unsigned long window)
{
    auto* x = static_cast<::Display*>(display());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return;
    const ::Window frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(attributes.width),
                                               static_cast<unsigned>(attributes.height), 0, 0, 0);
    XAddToSaveSet(x, window);  // the window outlives the manager, back on the root
    // The window lands at (1, 1) in the frame and is then moved to (0, 0), so its client gets a
    // real configure notification while the frame is still at the corner.
    if (m_framing == Framing::LatePlacementAfterAMoveInside) {
        XReparentWindow(x, window, frame, 1, 1);
        XMoveWindow(x, window, 0, 0);
    } else {
        XReparentWindow(x, window, frame, 0, 0);
    }
    XMapWindow(x, frame);
    XSync(x, False);
    std::lock_guard lock(m_mutex);
    // The position the window had before wrapping: a window created at (300, 200) has its frame
    // moved to (300, 200) by placeFrames().
    m_frames.push_back({frame, attributes.x, attributes.y});
}

void TestWindowManager::placeFrames()
{
    ::Display* other = XOpenDisplay(nullptr);
    // If the second connection cannot be opened, the frames stay at the corner.
    if (other == nullptr)
        return;
    {
        std::lock_guard lock(m_mutex);
        // The lock only covers the reading of m_frames. The moves reach the server as configure
        // requests from another client, so handle() receives them on the event thread and carries
        // them out.
        for (const Frame& f : m_frames)
            XMoveWindow(other, f.frame, f.x, f.y);
    }
    XSync(other, False);
    XCloseDisplay(other);
}

}  // namespace s::testing
