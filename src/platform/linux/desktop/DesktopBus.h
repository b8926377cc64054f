#pragma once

#include <memory>
#include <string>

namespace s::platform {

// The desktop's message bus (the user's session bus), spoken on one thread of its own that runs
// its own event loop. The desktop services (the tray's status notifier item, the file manager,
// the save dialog) are reached through it. No user-interface thread ever waits for the bus:
// requests are queued to its thread, and answers come back through callbacks that run there and
// must only hand the answer on (post it to a window's queue, set a flag).
//
// Without a bus (none configured, none reachable, or it went away) every service answers as if
// the desktop lacked it, at once.
class DesktopBus {
public:
    // Starts the thread and connects to the bus at address (a D-Bus address such as
    // "unix:path=/run/user/1000/bus"); an empty address means the session bus of the environment
    // (DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in XDG_RUNTIME_DIR). No bus is ever
    // started by asking for one. Null only when no thread could be made.
    static std::unique_ptr<DesktopBus> open(const std::string& address = {});

    // Stops the thread; every service made on this bus must be gone before.
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    // Waits until the connection attempt is over; whether the bus is connected (it may go away
    // later). With false, connectError() says why in one line.
    bool isConnected() const;
    std::string connectError() const;

    // The backend's own part, for the services that use the bus.
    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    explicit DesktopBus(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

}  // namespace s::platform
