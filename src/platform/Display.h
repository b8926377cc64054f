#pragma once

#include "platform/NativeWindow.h"
#include "platform/TrayIcon.h"
#include "platform/WindowTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace s::platform {

// The message queue of one user-interface thread, as other threads hold it (to end its loop).
class ThreadQueue;
using ThreadQueueRef = std::shared_ptr<ThreadQueue>;

// A top-level window of another process of this program, by its window system's handle; 0 = none.
using ForeignWindow = std::uint64_t;

// One user-interface thread's connection to the window system: its windows, its message loop,
// and what it can ask about the desktop. Made on that thread by IWindowSystem::openDisplay and
// used only there, except wake(). Closing it destroys the windows still open.
//
// Loop order, as a window system's queue: sent messages first (also while the thread waits in
// a send of its own), then posted messages, then the quit request, then input, then WM_PAINT
// for damaged windows, then WM_TIMER for due timers.
class Display {
public:
    virtual ~Display() = default;

    virtual const char* backendName() const = 0;

    // Creates a hidden window; WM_CREATE reaches the procedure before this returns. Null when
    // the window system refuses.
    virtual NativeWindow* createWindow(const WindowParams& params, IWindowProc* proc) = 0;
    // One of this thread's windows, or null.
    virtual NativeWindow* findWindow(WindowId id) const = 0;

    // Runs the loop until WM_QUIT; returns its exit code.
    virtual int run() = 0;
    // A nested (modal) loop that runs until done() answers true after a dispatch. A WM_QUIT
    // seen meanwhile ends it with false and stays pending for the outer loop.
    virtual bool runUntil(const std::function<bool()>& done) = 0;
    // Serves everything pending; when nothing is, waits up to timeoutMs for something or a
    // wake(). While a WM_QUIT is pending it leaves the quit, input, painting and timers to the
    // loop that will take it and serves only sends (and the posts made before the quit).
    virtual void serveOnce(int timeoutMs) = 0;
    // Ends a wait of this display's thread; callable from any thread.
    virtual void wake() = 0;
    // Asks the loop to end (WM_QUIT) once the posted messages before it are served; those
    // posted after it are left to a later loop.
    virtual void postQuit(int exitCode) = 0;
    virtual ThreadQueueRef threadQueue() const = 0;

    // Pointer capture (see NativeWindow::setCapture).
    virtual NativeWindow* capture() const = 0;
    virtual void releaseCapture() = 0;
    virtual NativeWindow* activeWindow() const = 0;

    // Keyboard and mouse state as of the message being handled (VK_* codes, buttons included).
    virtual bool isKeyDown(int virtualKey) const = 0;
    virtual Point cursorPos() const = 0;
    // Milliseconds on the loop's clock (the test clock on the headless backend).
    virtual std::int64_t now() const = 0;

    // The desktop.
    virtual Rect virtualScreen() const = 0;
    // The monitor that holds most of the rectangle (the nearest one when none does).
    virtual Rect monitorArea(const Rect& rect) const = 0;
    // That monitor's area less the desktop's panels.
    virtual Rect workArea(const Rect& rect) const = 0;
    virtual double dpi() const = 0;
    // The factor the program's pixel sizes (written for 96 DPI) take on this display.
    virtual double scale() const = 0;
    virtual int doubleClickTime() const = 0;      // ms
    virtual int doubleClickDistance() const = 0;  // pixels either way from the first press
    virtual int dragThreshold() const = 0;        // pixels before a press becomes a drag
    virtual int wheelScrollLines() const = 0;
    // The desktop's icon theme (the settings manager's Net/IconThemeName); empty when it names
    // none. Other programs set it: use it only as a theme name, never as a path.
    virtual std::string iconThemeName() const = 0;

    // Every monitor's area (the virtual screen is their union).
    virtual std::vector<Rect> monitors() const = 0;

    // The one running copy of the program on this display's screen: a claim of the window system
    // (an X selection named for the program and the screen) held by one window of that copy.
    // Claims it for window when no window holds it, or whoever holds it with takeOver; looking
    // and claiming are one step, so of two copies that start at once one sees the other. 0 when
    // window holds the claim afterwards, else the window that holds it.
    virtual ForeignWindow claimRunningCopy(NativeWindow& window, bool takeOver) = 0;
    // Has that window's procedure handle code as a send, with wParam the user's time stamp (the
    // window system's time of the action that started this copy, so the other copy may come
    // forward; 0 means now) and lParam detail (a number of the caller's), and waits up to
    // timeoutMs for it. False when the window is gone, refuses the code (see
    // acceptFromOtherProcesses) or has not handled it in time.
    virtual bool sendToProcessWindow(ForeignWindow window, unsigned code, int timeoutMs, std::uint32_t userTime,
                                     std::uint32_t detail) = 0;
    // Ends the feedback the launcher shows while the program starts (a busy pointer, a launching
    // entry in the taskbar) for that start-up id.
    virtual void completeStartup(const std::string& startupId) = 0;

    // The window system's own tray icon for the window (the XEmbed tray on X11): what happens to
    // it reaches the window as posted messages (TrayIcon.h). Null when the window system has no
    // trays. The program asks the desktop services (DesktopServices::createTrayIcon), which use
    // it where the desktop's panel does not show the icon.
    virtual std::unique_ptr<TrayIcon> createTrayIcon(NativeWindow& owner, unsigned message) = 0;

    // Puts text on the desktop's clipboard, offered by owner (a window of this display) until
    // another program takes the clipboard or the window goes. False when the display has no
    // clipboard or another program took it first.
    virtual bool offerClipboardText(WindowId owner, std::string text)
    {
        (void)owner;
        (void)text;
        return false;
    }
    // Asks the desktop's clipboard for its text on behalf of window (one of this display's). The
    // answer comes later, never before this returns and without the loop waiting for it, as one
    // WM_CLIPBOARDTEXT sent to the window for each request; a window that is gone by then gets
    // nothing. At most kMaxClipboardText bytes of a longer text arrive. False when the display
    // has no clipboard (nothing will come then).
    static constexpr std::size_t kMaxClipboardText = 1 << 20;
    virtual bool requestClipboardText(WindowId window)
    {
        (void)window;
        return false;
    }
};

// The window system of the process: opens one Display per user-interface thread.
class IWindowSystem {
public:
    // On the calling thread; null with a one-line reason in error when it cannot.
    virtual std::unique_ptr<Display> openDisplay(std::string* error) = 0;
    virtual const char* name() const = 0;

protected:
    ~IWindowSystem() = default;
};

// When the connection to the window system is lost (the X server went away), every display
// whose connection it was ends its thread's loop, so that thread's windows close as at any
// other end, and then calls this handler on that thread, once per display. The program ends in
// order from there (settings saved, threads joined) instead of the process ending at once while
// other threads run. Callable from any thread; an empty handler leaves only the loops ending.
void setConnectionLostHandler(std::function<void()> handler);

// The display scale of a DPI: DPI / 96 in quarter steps, never below 1, so 96 DPI (and the
// near-96 values servers invent) is exactly 1 and 192 DPI is 2.
double scaleForDpi(double dpi);

// The window system of the desktop the program is built for (its backend library supplies it).
IWindowSystem& desktopWindowSystem();

// The display of the calling thread, or null.
Display* currentDisplay();

// Cross-thread messages, callable from any thread. A send runs the window's procedure on the
// window's thread and returns its result; the caller waits, and a user-interface thread keeps
// serving sends addressed to itself while it waits, so two threads sending to each other both
// complete. A send or post to a window that no longer exists does nothing and answers 0.
LResult sendMessage(WindowId window, unsigned code, WParam wParam = 0, LParam lParam = 0);
bool postMessage(WindowId window, unsigned code, WParam wParam = 0, LParam lParam = 0);
// Runs work on the window's thread, synchronously like a send. False when the window is gone.
bool invoke(WindowId window, const std::function<void()>& work);
// Runs work on the window's thread later, like a post, without waiting; when the window is gone
// by then, the work is dropped unrun. False when the window is gone already.
bool invokeLater(WindowId window, std::function<void()> work);
// Ends the loop of another user-interface thread (a thread message WM_QUIT). False when that
// thread's loop has already closed its queue.
bool postQuit(const ThreadQueueRef& queue, int exitCode);

// The message codes other processes of this program may have this process's windows handle
// (Display::sendToProcessWindow); any other is refused, since parameters from another process
// can never be addresses here (the one number they carry is a time stamp). Callable from any
// thread.
void acceptFromOtherProcesses(unsigned code);
bool acceptsFromOtherProcesses(unsigned code);

}  // namespace s::platform
