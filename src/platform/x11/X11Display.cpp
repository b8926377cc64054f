/*
 * Sets up one X connection and the state the rest of the display code shares. open checks DISPLAY
 * and connects, then init gathers the descriptors, visual, atoms and extensions and reads the
 * window manager, monitors and desktop settings. Windows are registered by their X handle in
 * m_byHandle, which the clipboard owner, the reader's deliveries and windowOf all look up. forget
 * removes a window from every one of them. The clipboard objects are made on first use, and
 * m_lost, once set by connectionBroken, stops waits and clipboard requests.
 */
#include "platform/x11/X11Display.h"

// The connection: opening it, the atoms, the visual, the window manager's presence, cursors,
// the windows of the connection, and the end of the connection.
#include "platform/x11/X11Display.h"

#include "platform/Messages.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/EventFdWaker.h"
#include "platform/x11/Properties.h"
#include "platform/x11/TopBand.h"
#include "platform/x11/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace s::platform::x11 {

namespace {

// Arrow, and any value not listed, falls through to the left pointer.
unsigned int cursorGlyph(Cursor shape)
{
    switch (shape) {
    case Cursor::IBeam: return XC_xterm;
    case Cursor::Wait: return XC_watch;
    case Cursor::SizeNWSE: return XC_bottom_right_corner;
    case Cursor::SizeNESW: return XC_bottom_left_corner;
    case Cursor::SizeWE: return XC_sb_h_double_arrow;
    case Cursor::SizeNS: return XC_sb_v_double_arrow;
    case Cursor::SizeAll: return XC_fleur;
    case Cursor::Hand: return XC_hand2;
    case Cursor::Arrow: break;
    }
    return XC_left_ptr;
}

}  // namespace

// When init fails, the unique_ptr destroys the display. init stores m_x first, so the destructor
// then closes the connection.
std::unique_ptr<X11Display> X11Display::open(std::string* error)
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        if (error != nullptr)
            *error = "cannot open the X display: DISPLAY is not set";
        return nullptr;
    }
    installErrorHandler();
    ::Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        if (error != nullptr)
            *error = std::string("cannot open the X display '") + name + "' named by DISPLAY";
        return nullptr;
    }
    std::unique_ptr<X11Display> display(new X11Display());
    if (!display->init(x, error))
        return nullptr;
    return display;
}

bool X11Display::init(::Display* x, std::string* error)
{
    m_x = x;
    // A broken connection ends this display's loop instead of Xlib's exit() of the whole process.
    XSetIOErrorExitHandler(x, &X11Display::connectionBroken, this);
    m_screen = DefaultScreen(x);
    m_root = RootWindow(x, m_screen);
    m_wakeFd = static_cast<EventFdWaker&>(queue().waker()).fd();
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    // Leaving here still lets the destructor close whatever was opened.
    if (m_wakeFd < 0 || m_timerFd < 0) {
        if (error != nullptr)
            *error = std::string("cannot make the message loop's descriptors: ") + std::strerror(errno);
        return false;
    }

    // The back buffer is 32-bit xRGB; the window's visual must take those pixels as they are.
    XVisualInfo wanted{};
    // A visual other than the default needs a colormap of its own; the default visual reuses the
    // screen's.
    if (!XMatchVisualInfo(x, m_screen, 24, TrueColor, &wanted)) {
        if (error != nullptr)
            *error = "the X display offers no 24-bit true-colour visual";
        return false;
    }
    m_visual = wanted.visual;
    m_depth = wanted.depth;
    m_colormap = m_visual == DefaultVisual(x, m_screen)
                     ? DefaultColormap(x, m_screen)
                     : XCreateColormap(x, m_root, m_visual, AllocNone);
    m_gc = XCreateGC(x, m_root, 0, nullptr);

    static const char* const kNames[] = {
        "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "_NET_WM_PING", "_NET_WM_NAME",
        "_NET_WM_ICON_NAME", "UTF8_STRING", "_NET_WM_ICON", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MODAL", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_PID",
        "_NET_ACTIVE_WINDOW", "_NET_WM_MOVERESIZE", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA",
        "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_MOTIF_WM_HINTS", "_OSTREL_MESSAGE", "_OSTREL_REPLY",
        "_OSTREL_TIME", "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "_XSETTINGS_SETTINGS", "_XSETTINGS_S0"};
    // Only the count is checked: the names must stay in the same order as the fields of Atoms,
    // which XInternAtoms fills as an array.
    static_assert(sizeof kNames / sizeof kNames[0] == sizeof(Atoms) / sizeof(Atom));
    std::string selection = "_XSETTINGS_S" + std::to_string(m_screen);
    std::array<char*, sizeof kNames / sizeof kNames[0]> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = const_cast<char*>(kNames[i]);
    // The last name becomes this screen's settings selection; on screen 1 it is "_XSETTINGS_S1".
    names.back() = selection.data();
    XInternAtoms(x, names.data(), static_cast<int>(names.size()), False, reinterpret_cast<Atom*>(&m_atoms));

    int eventBase = 0;
    int errorBase = 0;
    if (XShmQueryExtension(x))
        m_shmCompletion = XShmGetEventBase(x) + ShmCompletion;
    m_shape = XShapeQueryExtension(x, &eventBase, &errorBase);
    // Without RandR, m_randrEvent keeps its value, and readMonitors then falls back to the whole
    // screen when that value is negative.
    if (XRRQueryExtension(x, &eventBase, &errorBase)) {
        m_randrEvent = eventBase + RRScreenChangeNotify;
        XRRSelectInput(x, m_root, RRScreenChangeNotifyMask);
    }
    Bool detectable = False;
    // With detectable auto-repeat, held keys send no KeyRelease between repeats; whether the
    // server agreed is not checked.
    XkbSetDetectableAutoRepeat(x, True, &detectable);
    // Property changes (work area, window manager) and the announcements of tray managers.
    XSelectInput(x, m_root, PropertyChangeMask | StructureNotifyMask);

    readWindowManager();
    readMonitors();
    readDesktop();
    readLockMasks();
    m_inputMethod = std::make_unique<X11InputMethod>(x);
    return true;
}

// Teardown runs in order. Windows close while the connection is still open. The reader's timer is
// unwatched before the reader closes it, and cursors and the GC are freed before XCloseDisplay.
X11Display::~X11Display()
{
    closeAll();
    m_inputMethod.reset();
    if (m_clipboardReader)
        unwatchDescriptor(m_clipboardReader->timerDescriptor());
    m_clipboardReader.reset();
    for (const auto& [shape, cursor] : m_cursors)
        XFreeCursor(m_x, cursor);
    if (m_gc != nullptr)
        XFreeGC(m_x, m_gc);
    if (m_x != nullptr)
        XCloseDisplay(m_x);
    if (m_timerFd >= 0)
        close(m_timerFd);
}

// Milliseconds of the steady clock, unrelated to X server time.
std::int64_t X11Display::now() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void X11Display::readWindowManager()
{
    m_wm = false;
    m_supported.clear();
    // A window manager is present only when the root's check window names itself. A window left
    // behind by a manager that has gone fails this check or raises an error, which the trap
    // catches.
    const std::vector<long> check = cardinals(m_x, m_root, m_atoms.netSupportingWmCheck, XA_WINDOW);
    if (!check.empty()) {
        ErrorTrap trap(m_x);  // the window may be stale
        const auto child = static_cast<::Window>(check[0]);
        const std::vector<long> self = cardinals(m_x, child, m_atoms.netSupportingWmCheck, XA_WINDOW);
        m_wm = trap.passed() && !self.empty() && static_cast<::Window>(self[0]) == child;
    }
    if (m_wm) {
        for (long atom : cardinals(m_x, m_root, m_atoms.netSupported, XA_ATOM))
            m_supported.push_back(static_cast<Atom>(atom));
    }
}

bool X11Display::wmSupports(Atom feature) const
{
    return m_wm && std::find(m_supported.begin(), m_supported.end(), feature) != m_supported.end();
}

::Cursor X11Display::cursor(Cursor shape)
{
    // Each cursor shape is created once and kept until the destructor frees it.
    auto found = m_cursors.find(static_cast<int>(shape));
    if (found != m_cursors.end())
        return found->second;
    const ::Cursor made = XCreateFontCursor(m_x, cursorGlyph(shape));
    m_cursors.emplace(static_cast<int>(shape), made);
    return made;
}

NativeWindow* X11Display::createWindow(const WindowParams& params, IWindowProc* proc)
{
    auto window = std::make_unique<X11Window>(*this, params, proc);
    X11Window* created = window.get();
    if (!created->realize())
        return nullptr;
    // The window is registered before create runs, so lookups by handle made during create find
    // it. If realize fails, the unique_ptr frees the window.
    m_byHandle[created->handle()] = created;
    adopt(std::move(window));
    if (!created->create()) {
        created->destroy();
        return nullptr;
    }
    return created;
}

void X11Display::forget(::Window window)
{
    m_byHandle.erase(window);
    if (m_clipboard)
        m_clipboard->forgetOwner(window);
    if (m_clipboardReader)
        m_clipboardReader->forget(window);
    if (m_inputMethod)
        m_inputMethod->detach(window);
}

bool X11Display::offerClipboardText(WindowId owner, std::string text)
{
    auto* window = dynamic_cast<X11Window*>(findWindow(owner));
    if (window == nullptr || window->isDestroyed())
        return false;
    if (!m_clipboard)
        m_clipboard = std::make_unique<X11Clipboard>(m_x, [this](::Window w) { return m_byHandle.count(w) != 0; });
    // The time of the key or click that asked for the copy, as selection owners must give.
    const bool offered = m_clipboard->offer(window->handle(), std::move(text), m_lastTime != 0 ? m_lastTime : CurrentTime);
    XFlush(m_x);
    return offered;
}

bool X11Display::requestClipboardText(WindowId window)
{
    auto* requestor = dynamic_cast<X11Window*>(findWindow(window));
    if (requestor == nullptr || requestor->isDestroyed() || m_lost)
        return false;
    if (!m_clipboardReader) {
        m_clipboardReader = std::make_unique<X11ClipboardReader>(
            m_x, kMaxClipboardText, [this](::Window handle, bool received, const std::string& text) {
                // The text pointer refers to the reader's string, which lives only until the
                // delivery returns.
                if (X11Window* w = windowOf(handle))
                    w->send(WM_CLIPBOARDTEXT, received ? 1 : 0, reinterpret_cast<LParam>(&text));
            });
        const int timer = m_clipboardReader->timerDescriptor();
        // If the timer cannot be watched, the reader is dropped, so a later request builds it
        // again.
        if (timer < 0 || !watchDescriptor(timer, POLLIN, [this](short) { m_clipboardReader->timerExpired(); })) {
            m_clipboardReader.reset();
            return false;
        }
    }
    // The time of the key or click that asked, as requestors must give.
    return m_clipboardReader->request(requestor->handle(), m_lastTime != 0 ? m_lastTime : CurrentTime);
}

X11Window* X11Display::windowOf(::Window handle) const
{
    auto found = m_byHandle.find(handle);
    // A destroyed window can stay in the map until forget; it is treated as absent.
    if (found == m_byHandle.end() || found->second->isDestroyed())
        return nullptr;
    return found->second;
}

void X11Display::restack()
{
    // With a window manager, stacking is left to it.
    if (!m_wm)
        top_band::restack(m_x);
}

void X11Display::waitForCompletion(::Window window, int* pending)
{
    struct Match {
        ::Window window;
        int type;
    } match{window, m_shmCompletion};
    const auto isCompletion = [](::Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* m = reinterpret_cast<const Match*>(arg);
        return e->type == m->type && reinterpret_cast<XShmCompletionEvent*>(e)->drawable == m->window;
    };
    // Not XIfEvent: it would wait for ever on a connection that broke meanwhile.
    while (*pending > 0 && !m_lost) {
        XEvent event;
        if (XCheckIfEvent(m_x, &event, isCompletion, reinterpret_cast<XPointer>(&match))) {
            --*pending;
            continue;
        }
        XFlush(m_x);
        pollfd connection{ConnectionNumber(m_x), POLLIN, 0};
        while (poll(&connection, 1, -1) < 0 && errno == EINTR) {
        }
    }
    // A lost connection owes nothing more, so callers stop waiting.
    if (m_lost)
        *pending = 0;
}

void X11Display::connectionBroken(::Display*, void* self)
{
    auto* display = static_cast<X11Display*>(self);
    // Xlib may report a broken connection again; connectionLost runs only once.
    if (display->m_lost)
        return;
    display->m_lost = true;
    display->connectionLost();
}

}  // namespace s::platform::x11
