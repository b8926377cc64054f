#include "platform/x11/X11Display.h"

#include "foundation/AsciiCase.h"

#include "platform/ErrorCodes.h"
#include "platform/Messages.h"
#include "platform/window/Monitors.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Keys.h"
#include "platform/x11/Properties.h"
#include "platform/x11/TopBand.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/XSettings.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace s::platform::x11 {

namespace {

class EventFdWaker final : public IWaker {
public:
    EventFdWaker() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~EventFdWaker() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    void wake() override
    {
        const std::uint64_t one = 1;
        while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    void clear() override
    {
        std::uint64_t count = 0;
        while (read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    void waitAlone(int timeoutMs) override
    {
        pollfd p{m_fd, POLLIN, 0};
        while (poll(&p, 1, timeoutMs) < 0 && errno == EINTR) {
        }
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

template <class T>
struct XFreeDeleter {
    void operator()(T* p) const
    {
        if (p != nullptr)
            XFree(p);
    }
};

// The X modifier mask of MOD_* hot-key modifiers.
unsigned modifierMask(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

constexpr unsigned kHotKeyModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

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

std::unique_ptr<IWaker> X11Display::makeWaker()
{
    return std::make_unique<EventFdWaker>();
}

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
    m_screen = DefaultScreen(x);
    m_root = RootWindow(x, m_screen);
    m_wakeFd = static_cast<EventFdWaker&>(queue().waker()).fd();
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_wakeFd < 0 || m_timerFd < 0) {
        if (error != nullptr)
            *error = std::string("cannot make the message loop's descriptors: ") + std::strerror(errno);
        return false;
    }

    // The back buffer is 32-bit xRGB; the window's visual must take those pixels as they are.
    XVisualInfo wanted{};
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
        "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_PID", "_NET_ACTIVE_WINDOW",
        "_NET_WM_MOVERESIZE", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA",
        "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_MOTIF_WM_HINTS", "_OSTREL_MESSAGE", "_OSTREL_REPLY",
        "_XSETTINGS_SETTINGS", "_XSETTINGS_S0"};
    static_assert(sizeof kNames / sizeof kNames[0] == sizeof(Atoms) / sizeof(Atom));
    std::string selection = "_XSETTINGS_S" + std::to_string(m_screen);
    std::array<char*, sizeof kNames / sizeof kNames[0]> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = const_cast<char*>(kNames[i]);
    names.back() = selection.data();
    XInternAtoms(x, names.data(), static_cast<int>(names.size()), False, reinterpret_cast<Atom*>(&m_atoms));

    int eventBase = 0;
    int errorBase = 0;
    if (XShmQueryExtension(x))
        m_shmCompletion = XShmGetEventBase(x) + ShmCompletion;
    m_shape = XShapeQueryExtension(x, &eventBase, &errorBase);
    if (XRRQueryExtension(x, &eventBase, &errorBase)) {
        m_randrEvent = eventBase + RRScreenChangeNotify;
        XRRSelectInput(x, m_root, RRScreenChangeNotifyMask);
    }
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(x, True, &detectable);
    XSelectInput(x, m_root, PropertyChangeMask);

    readWindowManager();
    readMonitors();
    readDesktop();
    readLockMasks();
    return true;
}

X11Display::~X11Display()
{
    closeAll();
    for (const auto& [shape, cursor] : m_cursors)
        XFreeCursor(m_x, cursor);
    if (m_gc != nullptr)
        XFreeGC(m_x, m_gc);
    if (m_x != nullptr)
        XCloseDisplay(m_x);
    if (m_timerFd >= 0)
        close(m_timerFd);
}

std::int64_t X11Display::now() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void X11Display::readWindowManager()
{
    m_wm = false;
    m_supported.clear();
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

void X11Display::readMonitors()
{
    m_monitors.clear();
    int count = 0;
    XRRMonitorInfo* monitors = m_randrEvent >= 0 ? XRRGetMonitors(m_x, m_root, True, &count) : nullptr;
    for (int i = 0; i < count; ++i)
        m_monitors.push_back(Rect::fromSize(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height));
    if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    if (m_monitors.empty())
        m_monitors.push_back(Rect::fromSize(0, 0, DisplayWidth(m_x, m_screen), DisplayHeight(m_x, m_screen)));

    m_workArea = Rect{};
    const std::vector<long> desktop = cardinals(m_x, m_root, m_atoms.netCurrentDesktop, XA_CARDINAL);
    const std::vector<long> areas = cardinals(m_x, m_root, m_atoms.netWorkArea, XA_CARDINAL);
    const std::size_t index = desktop.empty() ? 0 : static_cast<std::size_t>(std::max(0L, desktop[0]));
    if (areas.size() >= 4 * (index + 1)) {
        const long* a = &areas[4 * index];
        m_workArea = Rect::fromSize(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                                    static_cast<int>(a[3]));
    }
}

void X11Display::readDesktop()
{
    // The DPI: the settings manager's Xft/DPI, then Xft.dpi of the resource database (what the
    // desktop's fonts are set up with where no settings manager runs), then the screen's
    // physical size when it is plausible (servers often invent it), else 96.
    double resourceDpi = 0;
    if (const char* resources = XResourceManagerString(m_x)) {
        XrmDatabase db = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        if (db != nullptr && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
            const double dpi = std::atof(value.addr);
            if (dpi >= 48 && dpi <= 960)
                resourceDpi = dpi;
        }
        if (db != nullptr)
            XrmDestroyDatabase(db);
    }
    int settingsDpi = 0;
    if (const ::Window owner = XGetSelectionOwner(m_x, m_atoms.xsettingsSelection); owner != 0) {
        ErrorTrap trap(m_x);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_x, owner, m_atoms.xsettingsSettings, 0, 65536, False, m_atoms.xsettingsSettings, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const std::map<std::string, int> settings = parseXSettings(data, format == 8 ? count : 0);
            XFree(data);
            const auto take = [&](const char* key, int low, int high, int* into) {
                auto found = settings.find(key);
                if (found != settings.end() && found->second >= low && found->second <= high)
                    *into = found->second;
            };
            take("Net/DoubleClickTime", 50, 5000, &m_doubleClickTime);
            take("Net/DoubleClickDistance", 0, 100, &m_doubleClickDistance);
            take("Net/DndDragThreshold", 0, 100, &m_dragThreshold);
            take("Xft/DPI", 48 * 1024, 960 * 1024, &settingsDpi);
        }
    }
    const int millimetres = DisplayWidthMM(m_x, m_screen);
    const double physicalDpi = millimetres > 0 ? DisplayWidth(m_x, m_screen) * 25.4 / millimetres : 0;
    if (settingsDpi > 0)
        m_dpi = settingsDpi / 1024.0;
    else if (resourceDpi > 0)
        m_dpi = resourceDpi;
    else if (physicalDpi >= 72 && physicalDpi <= 480)
        m_dpi = physicalDpi;
    else
        m_dpi = 96.0;
}

Rect X11Display::virtualScreen() const
{
    Rect all;
    for (const Rect& m : m_monitors)
        all = all.unite(m);
    return all;
}

Rect X11Display::monitorArea(const Rect& rect) const
{
    return m_monitors[monitorHolding(m_monitors, rect)];
}

Rect X11Display::workArea(const Rect& rect) const
{
    const Rect monitor = monitorArea(rect);
    // The desktop's work area spans all monitors; its part on this monitor is this monitor's.
    const Rect work = m_workArea.isEmpty() ? monitor : monitor.intersect(m_workArea);
    return work.isEmpty() ? monitor : work;
}

::Cursor X11Display::cursor(Cursor shape)
{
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
    m_byHandle[created->handle()] = created;
    adopt(std::move(window));
    if (!created->create()) {
        created->destroy();
        return nullptr;
    }
    return created;
}

X11Window* X11Display::windowOf(::Window handle) const
{
    auto found = m_byHandle.find(handle);
    if (found == m_byHandle.end() || found->second->isDestroyed())
        return nullptr;
    return found->second;
}

void X11Display::restack()
{
    if (!m_wm)
        top_band::restack(m_x);
}

void X11Display::waitForCompletion(::Window window, int* pending)
{
    struct Match {
        ::Window window;
        int type;
    } match{window, m_shmCompletion};
    while (*pending > 0) {
        XEvent event;
        XIfEvent(
            m_x, &event,
            [](::Display*, XEvent* e, XPointer arg) -> Bool {
                const auto* m = reinterpret_cast<const Match*>(arg);
                return e->type == m->type && reinterpret_cast<XShmCompletionEvent*>(e)->drawable == m->window;
            },
            reinterpret_cast<XPointer>(&match));
        --*pending;
    }
}

void X11Display::readLockMasks()
{
    // Num Lock sits on whichever modifier the keyboard map gives it (usually Mod2).
    unsigned numLock = 0;
    const ::KeyCode numLockKey = XKeysymToKeycode(m_x, XK_Num_Lock);
    if (XModifierKeymap* map = XGetModifierMapping(m_x)) {
        for (int modifier = 0; numLockKey != 0 && modifier < 8; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[modifier * map->max_keypermod + k] == numLockKey)
                    numLock = 1u << modifier;
            }
        }
        XFreeModifiermap(map);
    }
    m_lockMasks = {0, LockMask, numLock, LockMask | numLock};
}

int X11Display::nativeGrabHotKey(unsigned modifiers, int virtualKey)
{
    const unsigned long symbol = keysymOf(virtualKey);
    const ::KeyCode keycode = symbol != 0 ? XKeysymToKeycode(m_x, symbol) : 0;
    if (keycode == 0)
        return kErrorInvalidParameter;
    const unsigned mask = modifierMask(modifiers);
    ErrorTrap trap(m_x);
    for (unsigned lock : m_lockMasks)
        XGrabKey(m_x, keycode, mask | lock, m_root, False, GrabModeAsync, GrabModeAsync);
    if (!trap.passed()) {
        // Another client holds the key (BadAccess): give back the variants that were taken.
        for (unsigned lock : m_lockMasks)
            XUngrabKey(m_x, keycode, mask | lock, m_root);
        XFlush(m_x);
        return kErrorHotKeyAlreadyRegistered;
    }
    m_keyGrabs.push_back({keycode, mask, modifiers, virtualKey, false});
    return 0;
}

void X11Display::nativeReleaseHotKey(unsigned modifiers, int virtualKey)
{
    auto found = std::find_if(m_keyGrabs.begin(), m_keyGrabs.end(),
                              [&](const KeyGrab& g) { return g.modifiers == modifiers && g.virtualKey == virtualKey; });
    if (found == m_keyGrabs.end())
        return;
    for (unsigned lock : m_lockMasks)
        XUngrabKey(m_x, found->keycode, found->mask | lock, m_root);
    XFlush(m_x);
    m_keyGrabs.erase(found);
}

void X11Display::hotKeyEvent(const XKeyEvent& event)
{
    if (event.type == KeyRelease) {
        // Matched by key alone: the modifiers may have been let go first.
        for (KeyGrab& g : m_keyGrabs) {
            if (g.keycode == event.keycode)
                g.down = false;
        }
        return;
    }
    const unsigned mask = event.state & kHotKeyModifiers;
    for (KeyGrab& g : m_keyGrabs) {
        if (g.keycode == event.keycode && g.mask == mask) {
            // With detectable auto-repeat a held key repeats its presses without releases.
            const bool repeat = g.down;
            g.down = true;
            hotKeyPressed(g.modifiers, g.virtualKey, repeat);
            return;
        }
    }
}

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

void X11Display::timersChanged()
{
    itimerspec spec{};
    const std::int64_t due = nextTimerDue();
    if (due >= 0) {
        // A due time of 0 would disarm the timer; the loop's clock never reads 0 anyway.
        const std::int64_t at = std::max<std::int64_t>(due, 1);
        spec.it_value.tv_sec = static_cast<time_t>(at / 1000);
        spec.it_value.tv_nsec = static_cast<long>((at % 1000) * 1000000);
    }
    timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void X11Display::waitForEvents(int timeoutMs)
{
    XFlush(m_x);
    if (XEventsQueued(m_x, QueuedAlready) > 0)
        return;
    pollfd fds[3] = {{ConnectionNumber(m_x), POLLIN, 0}, {m_wakeFd, POLLIN, 0}, {m_timerFd, POLLIN, 0}};
    while (poll(fds, 3, timeoutMs) < 0 && errno == EINTR) {
    }
    if (fds[2].revents & POLLIN) {
        std::uint64_t expirations = 0;
        while (read(m_timerFd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
    }
}

bool X11Display::dispatchInput()
{
    if (XPending(m_x) == 0)
        return false;
    XEvent event;
    XNextEvent(m_x, &event);
    // Only the latest position of a run of moves matters, as with the system's move messages.
    if (event.type == MotionNotify) {
        XEvent next;
        while (XPending(m_x) > 0) {
            XPeekEvent(m_x, &next);
            if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window)
                break;
            XNextEvent(m_x, &event);
        }
    }
    translate(event);
    return true;
}

std::int64_t X11Display::eventTime(Time time)
{
    // Server times are 32-bit milliseconds and wrap after 49 days.
    if (time < m_lastTime && m_lastTime - time > 0x80000000UL)
        m_timeBase += 0x100000000LL;
    m_lastTime = time;
    return m_timeBase + static_cast<std::int64_t>(time);
}

void X11Display::syncModifiers(unsigned state)
{
    input().syncState(state & ShiftMask, state & ControlMask, state & Mod1Mask, state & Button1Mask,
                      state & Button3Mask, state & Button2Mask);
}

void X11Display::translate(XEvent& event)
{
    if (event.type == m_shmCompletion) {
        if (X11Window* w = windowOf(reinterpret_cast<XShmCompletionEvent&>(event).drawable))
            w->onShmCompletion();
        return;
    }
    if (event.type == m_randrEvent) {
        XRRUpdateConfiguration(&event);
        readMonitors();
        return;
    }
    if (event.xany.window == m_root) {
        if (event.type == KeyPress || event.type == KeyRelease)
            hotKeyEvent(event.xkey);
        if (event.type == PropertyNotify) {
            if (event.xproperty.atom == m_atoms.netWorkArea || event.xproperty.atom == m_atoms.netCurrentDesktop)
                readMonitors();
            else if (event.xproperty.atom == m_atoms.netSupportingWmCheck || event.xproperty.atom == m_atoms.netSupported)
                readWindowManager();
        }
        return;
    }
    X11Window* w = windowOf(event.xany.window);
    if (w == nullptr)
        return;
    switch (event.type) {
    case Expose:
        w->onExpose(Rect::fromSize(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height),
                    event.xexpose.count == 0);
        break;
    case ConfigureNotify:
        w->onConfigure(event.xconfigure);
        break;
    case MapNotify:
        w->onMapped(true);
        break;
    case UnmapNotify:
        w->onMapped(false);
        break;
    case PropertyNotify:
        if (event.xproperty.atom == m_atoms.netWmState || event.xproperty.atom == m_atoms.wmState)
            w->onStateProperty();
        break;
    case FocusIn:
    case FocusOut:
        // Grabs (our own popups among them) move the focus only for a while: not an activation.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            break;
        if (isFrame(w->kind()))
            w->noteActivation(event.type == FocusIn, false);
        else if (event.type == FocusOut)
            // The keyboard went elsewhere while a popup held it (a window XWayland does not
            // grab for us took it): the popup's mode ends.
            w->send(WM_CANCELMODE);
        break;
    case ClientMessage:
        if (event.xclient.message_type == m_atoms.wmProtocols) {
            const auto protocol = static_cast<Atom>(event.xclient.data.l[0]);
            if (protocol == m_atoms.wmDeleteWindow) {
                // The desktop's close (its close button, Alt+F4 handled by it) is the user's
                // system close command, which a window may turn into hiding.
                w->send(WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (protocol == m_atoms.netWmPing) {
                XEvent reply = event;
                reply.xclient.window = m_root;
                XSendEvent(m_x, m_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            }
        } else if (event.xclient.message_type == m_atoms.ostrelMessage && event.xclient.format == 32) {
            remoteMessage(*w, event.xclient);
        }
        break;
    case EnterNotify:
    case MotionNotify: {
        const bool enter = event.type == EnterNotify;
        if (enter && event.xcrossing.mode != NotifyNormal)
            break;
        PointerInput in;
        in.kind = PointerInput::Move;
        in.screen = enter ? Point{event.xcrossing.x_root, event.xcrossing.y_root}
                          : Point{event.xmotion.x_root, event.xmotion.y_root};
        in.receivedBy = w->id();
        in.time = eventTime(enter ? event.xcrossing.time : event.xmotion.time);
        syncModifiers(enter ? event.xcrossing.state : event.xmotion.state);
        input().pointer(in);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        PointerInput in;
        in.screen = {b.x_root, b.y_root};
        in.receivedBy = w->id();
        in.time = eventTime(b.time);
        syncModifiers(b.state);
        const bool press = event.type == ButtonPress;
        switch (b.button) {
        case Button1: in.button = 1; break;
        case Button2: in.button = 3; break;
        case Button3: in.button = 2; break;
        case Button4:
        case Button5:
        case 6:
        case 7:
            if (!press)
                return;
            in.kind = b.button <= Button5 ? PointerInput::Wheel : PointerInput::HorizontalWheel;
            in.wheelDelta = (b.button == Button4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
            input().pointer(in);
            return;
        default:
            return;
        }
        in.kind = press ? PointerInput::Press : PointerInput::Release;
        input().pointer(in);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        XKeyEvent& k = event.xkey;
        eventTime(k.time);
        // The key's own symbol, without shift; a layout without Latin letters falls back to the
        // first group that has one, so shortcuts keep their keys.
        const int group = static_cast<int>((k.state >> 13) & 3);
        KeySym symbol = XkbKeycodeToKeysym(m_x, static_cast<::KeyCode>(k.keycode), group, 0);
        // With Num Lock the keypad gives digits (its second level), as the numpad keys.
        if (IsKeypadKey(symbol) && (k.state & Mod2Mask)) {
            const KeySym digit = XkbKeycodeToKeysym(m_x, static_cast<::KeyCode>(k.keycode), group, 1);
            if (IsKeypadKey(digit))
                symbol = digit;
        }
        KeyCode code = virtualKeyOf(symbol);
        for (int g = 0; code.virtualKey == 0 && g < 4; ++g)
            code = virtualKeyOf(XkbKeycodeToKeysym(m_x, static_cast<::KeyCode>(k.keycode), g, 0));
        if (code.virtualKey == 0)
            break;
        syncModifiers(k.state);
        KeyInput in;
        in.down = event.type == KeyPress;
        in.virtualKey = code.virtualKey;
        in.extended = code.extended;
        in.scanCode = static_cast<int>(k.keycode) - 8;
        in.receivedBy = w->id();
        input().key(in);
        break;
    }
    default:
        break;
    }
}

}  // namespace s::platform::x11
