/*
 * Supplies the X11 window system as one function-local instance, plus helpers that tests and
 * measurements call on displays and windows. Opening a display runs a one-time, process-wide setup
 * and then hands off to X11Display::open. The helpers downcast the generic Display and
 * NativeWindow to their X11 types, so they must only be given objects this window system made.
 */
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11InputMethod.h"
#include "platform/x11/X11Window.h"

#include <X11/Xlib.h>

#include <mutex>

namespace s::platform::x11 {

namespace {

class X11WindowSystem final : public IWindowSystem {
public:
    std::unique_ptr<Display> openDisplay(std::string* error) override
    {
        // call_once runs both steps on the first open only, even when several threads open
        // displays at once; XInitThreads has to come before any other Xlib call to take effect.
        static std::once_flag once;
        std::call_once(once, [] {
            XInitThreads();
            X11InputMethod::prepareLocale();
        });
        return X11Display::open(error);
    }
    const char* name() const override { return "x11"; }
};

}  // namespace

IWindowSystem& windowSystem()
{
    static X11WindowSystem system;
    return system;
}

}  // namespace s::platform::x11

namespace s::platform {

IWindowSystem& desktopWindowSystem()
{
    return x11::windowSystem();
}

}  // namespace s::platform

namespace s::platform::x11 {

std::string probeDisplay()
{
    std::string error;
    // The display is opened only to test it and closes again when it leaves scope; an empty result
    // means it opened.
    std::unique_ptr<Display> display = windowSystem().openDisplay(&error);
    return display ? std::string() : error;
}

unsigned long nativeHandle(NativeWindow& window)
{
    return static_cast<X11Window&>(window).handle();
}

bool presentsThroughSharedMemory(NativeWindow& window)
{
    static_cast<X11Window&>(window).backBuffer();
    return static_cast<X11Window&>(window).usesSharedMemory();
}

void waitForServer(Display& display)
{
    XSync(static_cast<X11Display&>(display).x(), False);
}

bool hasWindowManager(Display& display)
{
    return static_cast<X11Display&>(display).hasWindowManager();
}

bool usesInputMethod(Display& display)
{
    const X11InputMethod* method = static_cast<X11Display&>(display).inputMethod();
    return method != nullptr && method->isOpen();
}

void closeInputMethod(Display& display)
{
    if (X11InputMethod* method = static_cast<X11Display&>(display).inputMethod())
        method->close();
}

}  // namespace s::platform::x11
