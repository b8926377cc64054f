/*
 * Holds one process-wide DesktopServices pointer that any thread may set or read atomically; it is
 * null until set.
 */
#include "platform/DesktopServices.h"

#include <atomic>

namespace s::platform {

namespace {

std::atomic<DesktopServices*> current{nullptr};

}  // namespace

DesktopServices* desktopServices()
{
    return current.load();
}

void setDesktopServices(DesktopServices* services)
{
    current.store(services);
}

}  // namespace s::platform
