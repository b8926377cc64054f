#pragma once

#include "platform/linux/DescriptorLoop.h"
#include "platform/window/DisplayBase.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11ClipboardReader.h"
#include "platform/x11/X11InputMethod.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace s::platform::x11 {

class X11Window;
class XEmbedTrayIcon;

// The atoms the layer uses, interned in one round trip.
struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, netWmPing, netWmName, netWmIconName, utf8String,
        netWmIcon, netWmState, netWmStateAbove, netWmStateSkipTaskbar, netWmStateMaximizedVert,
        netWmStateMaximizedHorz, netWmStateHidden, netWmStateModal, netWmWindowType, netWmWindowTypeNormal,
        netWmWindowTypeDialog, netWmWindowTypePopupMenu, netWmWindowTypeUtility, netWmPid, netActiveWindow, netWmMoveResize, netSupported,
        netSupportingWmCheck, netWorkArea, netCurrentDesktop, netClientList, motifWmHints, ostrelMessage, ostrelReply,
        ostrelTime, netStartupInfoBegin, netStartupInfo, xsettingsSettings, xsettingsSelection;
};

// One X connection: the user-interface thread's loop waits on it, on an eventfd for sends and
// posts, on a timerfd for the next timer, and on the descriptors other platform code adds.
// By area: X11Display.cpp the connection (atoms, visual, window manager, cursors, windows, its
// end), X11Desktop.cpp monitors, work areas and the desktop's settings, X11HotKeys.cpp global
// hot keys, X11ProcessMessages.cpp the running copy's claim and the messages to and from
// other copies of the program, X11Loop.cpp the wait and the translation of events, XEmbedTrayIcon.cpp the system tray.
class X11Display final : public DisplayBase, public DescriptorLoop {
public:
    // Null with a reason when the display cannot be opened.
    static std::unique_ptr<X11Display> open(std::string* error);
    ~X11Display() override;

    const char* backendName() const override { return "x11"; }
    NativeWindow* createWindow(const WindowParams& params, IWindowProc* proc) override;
    std::int64_t now() const override;
    Rect virtualScreen() const override;
    Rect monitorArea(const Rect& rect) const override;
    Rect workArea(const Rect& rect) const override;
    double dpi() const override { return m_dpi; }
    int doubleClickTime() const override { return m_doubleClickTime; }
    int doubleClickDistance() const override { return m_doubleClickDistance; }
    int dragThreshold() const override { return m_dragThreshold; }
    int wheelScrollLines() const override { return 3; }
    std::string iconThemeName() const override { return m_iconThemeName; }
    std::vector<Rect> monitors() const override { return m_monitors; }
    ForeignWindow claimRunningCopy(NativeWindow& window, bool takeOver) override;
    bool sendToProcessWindow(ForeignWindow window, unsigned code, int timeoutMs, std::uint32_t userTime,
                             std::uint32_t detail) override;
    void completeStartup(const std::string& startupId) override;
    std::unique_ptr<TrayIcon> createTrayIcon(NativeWindow& owner, unsigned message) override;
    bool offerClipboardText(WindowId owner, std::string text) override;
    bool requestClipboardText(WindowId window) override;
    bool watchDescriptor(int fd, short events, DescriptorHandler handler) override;
    void unwatchDescriptor(int fd) override;
    // The server has gone: nothing is read from or waited on the connection any more.
    bool isLost() const { return m_lost; }

    ::Display* x() const { return m_x; }
    ::Window root() const { return m_root; }
    int screen() const { return m_screen; }
    Visual* visual() const { return m_visual; }
    int depth() const { return m_depth; }
    Colormap colormap() const { return m_colormap; }
    GC gc() const { return m_gc; }
    const Atoms& atoms() const { return m_atoms; }
    bool hasWindowManager() const { return m_wm; }
    bool wmSupports(Atom feature) const;
    int shmCompletionEvent() const { return m_shmCompletion; }
    bool hasShape() const { return m_shape; }
    ::Cursor cursor(Cursor shape);
    // Keys become text through it; null only after the connection ended.
    X11InputMethod* inputMethod() const { return m_inputMethod.get(); }
    // The time of the last event from the server (for requests that want one).
    Time lastEventTime() const { return m_lastTime; }
    // A user's action seen outside the thread's windows (a press on the tray icon, a second
    // copy's start): its time becomes the last event time when it is later, and its place the
    // pointer's.
    void noteUserTime(Time time);
    void noteUserInput(Time time, Point screen);
    // The server's time now (a round trip through a property change of the window).
    Time serverTime(::Window window);

    // Tray icons take the events of their windows, their trays and the trays' announcements.
    void addTrayIcon(XEmbedTrayIcon* icon) { m_trayIcons.push_back(icon); }
    void removeTrayIcon(XEmbedTrayIcon* icon);

    void forget(::Window window);
    // Without a window manager nobody keeps windows above others: raise those of the whole
    // process that must stay on top again (see TopBand.h).
    void restack();
    // Waits until the server has finished reading a shared-memory image of this window.
    void waitForCompletion(::Window window, int* pending);

protected:
    bool dispatchInput() override;
    void waitForEvents(int timeoutMs) override;
    void timersChanged() override;
    int timerWaitMs() const override { return -1; }
    int nativeGrabHotKey(unsigned modifiers, int virtualKey) override;
    void nativeReleaseHotKey(unsigned modifiers, int virtualKey) override;

private:
    X11Display() : DisplayBase(makeWaker()) {}
    static std::unique_ptr<IWaker> makeWaker();
    bool init(::Display* x, std::string* error);
    void readDesktop();
    void readMonitors();
    void readWindowManager();
    void translate(XEvent& event);
    X11Window* windowOf(::Window handle) const;
    std::int64_t eventTime(Time time);
    void syncModifiers(unsigned state);
    void readLockMasks();
    void hotKeyEvent(const XKeyEvent& event);
    // A message from another process of this program, answered to the sender.
    void remoteMessage(X11Window& window, const XClientMessageEvent& event);
    // Nobody may read the running copy's claim: a request for it is refused.
    void refuseSelection(const XSelectionRequestEvent& request);
    // Xlib found the connection broken (its I/O error, instead of its exit).
    static void connectionBroken(::Display* x, void* self);
    // The key's text for the focused component: what the input method (or the keyboard map)
    // gives a press without Ctrl or Alt.
    void keyText(X11Window& window, XKeyEvent& key);
    // Runs the handlers of watched descriptors found ready by the last wait; false when none.
    bool serveDescriptors();

    ::Display* m_x = nullptr;
    int m_screen = 0;
    ::Window m_root = 0;
    Visual* m_visual = nullptr;
    int m_depth = 0;
    Colormap m_colormap = 0;
    GC m_gc = nullptr;
    Atoms m_atoms{};
    std::vector<Atom> m_supported;
    bool m_wm = false;
    int m_shmCompletion = -1;
    bool m_shape = false;
    int m_randrEvent = -1;
    int m_timerFd = -1;
    int m_wakeFd = -1;
    std::vector<Rect> m_monitors;
    Rect m_workArea;
    double m_dpi = 96.0;
    int m_doubleClickTime = 400;
    int m_doubleClickDistance = 5;
    int m_dragThreshold = 4;
    std::string m_iconThemeName;
    std::unordered_map<int, ::Cursor> m_cursors;
    std::unordered_map<::Window, X11Window*> m_byHandle;
    // Hot keys: one passive grab on the root per combination of the lock modifiers, so that
    // Caps Lock and Num Lock do not change the key.
    struct KeyGrab {
        unsigned keycode;
        unsigned mask;  // X modifier mask
        unsigned modifiers;
        int virtualKey;
        bool down;
    };
    std::vector<KeyGrab> m_keyGrabs;
    std::array<unsigned, 4> m_lockMasks{};
    Time m_lastTime = 0;
    // Made when a window first offers a text, and when one first asks for the clipboard's.
    std::unique_ptr<X11Clipboard> m_clipboard;
    std::unique_ptr<X11ClipboardReader> m_clipboardReader;
    std::unique_ptr<X11InputMethod> m_inputMethod;
    std::int64_t m_timeBase = 0;
    bool m_lost = false;
    struct Watch {
        int fd;
        short events;
        DescriptorHandler handler;
        short ready;  // what the last wait found
    };
    std::vector<Watch> m_watches;
    std::vector<pollfd> m_polled;  // kept, so waiting allocates nothing
    std::vector<XEmbedTrayIcon*> m_trayIcons;

    friend class X11Window;
};

}  // namespace s::platform::x11
