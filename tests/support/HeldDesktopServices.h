#pragma once

#include "platform/DesktopServices.h"
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/FreedesktopServices.h"

namespace s::testing {

// The program's desktop services as on a desktop without a session bus (the window system's
// tray, autostart entries under XDG_CONFIG_HOME, the handler found on PATH), for the windows of
// the code under test.
class HeldDesktopServices {
public:
    HeldDesktopServices() = default;
    HeldDesktopServices(const HeldDesktopServices&) = delete;
    HeldDesktopServices& operator=(const HeldDesktopServices&) = delete;

    platform::DesktopServices* get() { return &m_services; }

private:
    platform::FreedesktopServices m_services{nullptr, "ostrel"};
};

}  // namespace s::testing
