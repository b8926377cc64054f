#pragma once

#include "platform/DesktopMenu.h"
#include "platform/NativeWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace s::platform {

class DesktopBus;

// What the tray icon reports. Coordinates are the screen position the panel gives (0 when it
// gives none); timestamp is the window system's time of the user's action when the panel tells
// it (0 otherwise); activationToken is the start-up token the panel provided for the action
// (empty when none), which lets the window come forward.
struct StatusNotifierEvent {
    enum class Kind {
        // A panel shows items now (the item registered with a host that displays it), or none
        // does (no watcher, no host, the host went away, no bus).
        HostAvailable,
        HostGone,
        // The primary click (usually the left button), the secondary one (the middle button) and
        // a request for the context menu the panel does not show itself.
        Activate,
        SecondaryActivate,
        ContextMenu,
        // An item of the exported menu was chosen.
        MenuCommand,
    };
    Kind kind = Kind::HostGone;
    int x = 0;
    int y = 0;
    int command = 0;
    std::uint32_t timestamp = 0;
    std::string activationToken;
};

// The program's icon in the desktop's panel, as a StatusNotifierItem on the desktop bus with its
// menu exported as a dbusmenu. It is registered with the panel's watcher while shown, and again
// whenever a new watcher takes over (the panel restarted).
//
// The listener runs on the bus thread: it must only hand the event on (post it to the window's
// queue) and never wait for another thread. It is never called once the item is destroyed.
// Every operation may be called from any thread; changes are carried to the bus thread.
class StatusNotifierItem {
public:
    using Listener = std::function<void(const StatusNotifierEvent&)>;

    // id: the application's identifier for the panel ("ostrel"). The item starts hidden; the
    // listener hears at once whether a host is there.
    StatusNotifierItem(DesktopBus& bus, std::string id, Listener listener);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The title, also the tool tip.
    void setTitle(const std::string& title);
    // The icon in one or more sizes (non-premultiplied ARGB).
    void setIcons(const std::vector<Icon>& icons);
    void setMenu(const DesktopMenu& menu);
    // The window system's id of the program's main window, for panels that use it (0: none).
    void setWindowId(std::uint64_t windowId);
    // Registers the item with the panel (and whichever comes after), or takes it away.
    void show(bool on);

    struct State;

private:
    DesktopBus& m_bus;
    std::shared_ptr<State> m_state;
};

}  // namespace s::platform
