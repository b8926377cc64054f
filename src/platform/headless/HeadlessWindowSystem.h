#pragma once

#include "platform/Display.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A window system without a display, for tests: windows, messages, sends and timers run in
// process; time is a clock the test moves; input is injected; what a window presented can be
// read back. Windows behave as on a desktop without a window manager.
namespace s::platform::headless {

struct Monitor {
    Rect area;
    Rect work;  // the area less panels
};

struct Desktop {
    std::vector<Monitor> monitors{{Rect::fromSize(0, 0, 1280, 1024), Rect::fromSize(0, 0, 1280, 1000)}};
    double dpi = 96.0;
    int doubleClickTime = 400;
    int doubleClickDistance = 5;
    int dragThreshold = 4;
    int wheelScrollLines = 3;
    std::string iconThemeName;
};

class HeadlessWindowSystem final : public IWindowSystem {
public:
    HeadlessWindowSystem();
    ~HeadlessWindowSystem();

    std::unique_ptr<Display> openDisplay(std::string* error) override;
    const char* name() const override { return "headless"; }

    // Set before displays are opened.
    Desktop& desktop() { return m_desktop; }
    const Desktop& desktop() const { return m_desktop; }

    // Another program holds the pointer grab (a panel while its button is down): grabs fail as
    // busy until it lets go.
    void holdGrabElsewhere(bool held) { m_grabHeldElsewhere = held; }
    bool isGrabHeldElsewhere() const { return m_grabHeldElsewhere; }

    // Another program takes a global hot key: registering it here then fails as taken.
    void holdHotKeyElsewhere(unsigned modifiers, int virtualKey);
    bool isHotKeyHeldElsewhere(unsigned modifiers, int virtualKey) const;

    // The desktop's system tray: tray icons are told when it comes or goes.
    void setTrayAvailable(bool available);
    bool isTrayAvailable() const;
    struct TrayIconState {
        WindowId owner = 0;
        bool shown = false;
        std::string title;
        std::size_t iconCount = 0;
    };
    // The tray icons that exist, in the order they were made.
    std::vector<TrayIconState> trayIcons() const;
    // The start-up ids whose feedback was ended, in order.
    std::vector<std::string> completedStartups() const;

    // The desktop's clipboard: the text a window offered last, or another program's (set here,
    // any bytes); none when nobody holds it.
    void setClipboardText(std::optional<std::string> text);
    std::optional<std::string> clipboardText() const;

    // The displays' side of the running copy's claim and of start-up feedback.
    ForeignWindow claimRunningCopy(WindowId window, bool takeOver);
    void completeStartup(const std::string& startupId);

    std::int64_t now() const { return m_clock.load(); }
    // Moves the clock forward and wakes every display (for displays on other threads).
    void advanceClock(int ms);
    void setClock(std::int64_t ms);

    struct Shared;

private:
    Desktop m_desktop;
    std::atomic<std::int64_t> m_clock{0};
    std::atomic<bool> m_grabHeldElsewhere{false};
    std::shared_ptr<Shared> m_shared;
    friend class HeadlessDisplay;
    friend class HeadlessTrayIcon;
};

// Injected input: callable from any thread; served in order by the display's loop. The
// pointer position is in screen coordinates. Inject a whole gesture before serving it: a press
// on a caption starts a move loop that waits for the release.
void movePointer(Display& display, Point screen);
void pressButton(Display& display, int button, Point screen);  // 1 left, 2 right, 3 middle
void releaseButton(Display& display, int button, Point screen);
void click(Display& display, int button, Point screen);
void turnWheel(Display& display, int notches, Point screen, bool horizontal = false);
void pressKey(Display& display, int virtualKey);
void releaseKey(Display& display, int virtualKey);
// Text typed or committed by an input method (UTF-8), for the active window.
void typeText(Display& display, std::string text);
// A key pressed with these MOD_* modifiers while another program has the keyboard: a hot key of
// the display's windows posts WM_HOTKEY. repeat: the key was held down already.
void pressHotKey(Display& display, unsigned modifiers, int virtualKey, bool repeat = false);

// Another program takes the pointer from the window holding it (the window manager grabs it for
// a move of its own), as the desktop reports it.
void takeGrabElsewhere(Display& display);

// On the display's thread: serves everything pending without waiting.
void pump(Display& display);
// On the display's thread: moves the clock forward by ms, serving each timer at its due time.
void advance(Display& display, int ms);

// What a window has presented: 0x00RRGGBB of one pixel (window coordinates).
std::uint32_t presentedPixel(NativeWindow& window, int x, int y);
// The rectangles presented since the last call.
std::vector<Rect> takePresentedRects(NativeWindow& window);
Cursor cursorOf(NativeWindow& window);
bool isMapped(NativeWindow& window);
// Whether the window holds the pointer grab.
bool holdsGrab(NativeWindow& window);

}  // namespace s::platform::headless
