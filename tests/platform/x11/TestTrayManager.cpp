/*
 * Builds a tray panel on a connection of its own, claims the tray selection and broadcasts a
 * MANAGER message on the root so icons can find it, then starts the event thread. From then on
 * handle() runs on that thread for each event, picks out dock requests, records the icon under the
 * mutex and reparents it into the panel. docked() hands the test thread a copy of that record.
 */
#include "TestTrayManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace s::testing {

TestTrayManager::TestTrayManager(unsigned long visualId)
{
    auto* x = static_cast<::Display*>(display());
    if (x == nullptr)
        return;
    const ::Window root = DefaultRootWindow(x);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x3366AA;
    attributes.event_mask = SubstructureNotifyMask;
    // The panel is 1280 wide and 30 high at y = 1024 − 30 = 994, the numbers iconCentreY()
    // repeats; they fit the 1280 × 1024 screen the backend tests check for.
    m_panel = XCreateWindow(x, root, 0, 1024 - 30, 1280, 30, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(x, m_panel);
    m_opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
    if (visualId != 0) {
        // With format 32, XChangeProperty reads each item as a long, so the visual id is widened
        // to long before its address is passed.
        const long id = static_cast<long>(visualId);
        XChangeProperty(x, m_panel, XInternAtom(x, "_NET_SYSTEM_TRAY_VISUAL", False), XA_VISUALID, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
    }
    const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(x, selection, m_panel, CurrentTime);
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(x, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection);
    announce.xclient.data.l[2] = static_cast<long>(m_panel);
    XSendEvent(x, root, False, StructureNotifyMask, &announce);
    XSync(x, False);
    start();
}

std::vector<unsigned long> TestTrayManager::docked() const
{
    std::lock_guard lock(m_mutex);
    return m_docked;
}

void TestTrayManager::handle(void* raw)
{
    const XEvent& event = *static_cast<XEvent*>(raw);
    // Only dock requests pass: the tray opcode message with opcode 0 in data.l[1], which is the
    // dock request of the tray protocol; data.l[2] carries the icon's window.
    if (event.type != ClientMessage || event.xclient.message_type != m_opcode || event.xclient.data.l[1] != 0)
        return;
    auto* x = static_cast<::Display*>(display());
    const auto icon = static_cast<::Window>(event.xclient.data.l[2]);
    std::size_t index = 0;
    {
        std::lock_guard lock(m_mutex);
        // The slot is taken under the lock, so icon n goes to x = n × 24, e.g. the third icon at
        // 48. The X calls that follow run outside the lock.
        index = m_docked.size();
        m_docked.push_back(icon);
    }
    // In the save set: when the tray ends, the icon goes back to the root instead of with it.
    XAddToSaveSet(x, icon);
    XReparentWindow(x, icon, m_panel, static_cast<int>(index) * 24, 3);
    XResizeWindow(x, icon, 24, 24);
    XMapWindow(x, icon);
}

}  // namespace s::testing
