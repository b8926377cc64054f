#pragma once

#include "gui/base/MouseState.h"
#include "gui/input/ClickTracker.h"
#include "platform/WindowTypes.h"

#include <cstdint>

namespace s::gui {

// What a clickable thing asks of what it lives in (a component, or a window of its own): where
// its parts are, repainting, holding the pointer and timers.
class IClickHost {
public:
    // The clickable part at a point of the host (its own coordinates), or ClickTracker::kNone.
    virtual int clickPartAt(platform::Point local) const = 0;
    // The shown state of a part changed: it must be painted again.
    virtual void clickPartChanged(int part) = 0;
    virtual bool holdsPointer() const = 0;
    virtual void holdPointer(bool hold) = 0;
    // The host's own timers; their ticks come back through Clickable::handle as WM_TIMER.
    virtual bool startClickTimer(std::uintptr_t id, int periodMs) = 0;
    virtual void stopClickTimer(std::uintptr_t id) = 0;

protected:
    ~IClickHost() = default;
};

// What one message did to the clickable parts; the owner acts on it after the states, the
// repainting and the pointer have been settled.
struct Clicks {
    // The message was the clickable's: a pointer message, a capture change or a repeat tick.
    bool taken = false;
    int pressed = ClickTracker::kNone;   // the left button went down on this part
    int clicked = ClickTracker::kNone;   // it came up on the part it went down on
    int repeated = ClickTracker::kNone;  // an auto-repeat tick while this part is held down
    int under = ClickTracker::kNone;     // the part under the pointer now
    bool doubleClick = false;            // the press was the second of a double click
    bool dragged = false;                // the pointer moved while a part is held down
    bool cancelled = false;              // the pointer was taken away while a part was hot or held
};

// The one clickable behaviour of the toolkit. It turns pointer messages (points in the host's
// coordinates) into the states of the host's parts, asks for the parts whose look changed to be
// repainted, holds the pointer while it is over a part or a part is held (so the held part keeps
// it until the release), and with auto-repeat ticks 500 ms after the press and then every 100 ms
// while the part is held. Losing the pointer from outside resets every state.
class Clickable {
public:
    static constexpr std::uintptr_t kRepeatDelayTimer = 20001;
    static constexpr std::uintptr_t kRepeatTimer = 20002;
    static constexpr int kRepeatDelayMs = 500;
    static constexpr int kRepeatPeriodMs = 100;

    explicit Clickable(IClickHost& host) : m_host(host) {}
    Clickable(const Clickable&) = delete;
    Clickable& operator=(const Clickable&) = delete;

    void setAutoRepeat(bool on) { m_autoRepeat = on; }
    bool isAutoRepeat() const { return m_autoRepeat; }
    // The host's timer ids for the first repeat and the ones after it.
    void setRepeatTimers(std::uintptr_t delay, std::uintptr_t rate);
    // The second press of a double click is a press and a click at once, and the release that
    // follows it clicks nothing (a button's double click). Off: it is a press like the first.
    void setDoubleClickIsClick(bool on) { m_doubleClickIsClick = on; }

    // WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_CAPTURECHANGED and the
    // repeat timers' WM_TIMER; anything else is not taken.
    Clicks handle(unsigned code, platform::WParam wParam, platform::LParam lParam);
    // The pointer is taken away by the owner (hidden, disabled, detached, no longer hit): every
    // part normal, repeats stopped, the pointer let go.
    void cancel();
    // Fresh state without asking the host for anything (a pooled owner's reset).
    void reset();

    MouseState stateOf(int part = 0) const { return m_tracker.stateOf(part); }
    int underPointer() const { return m_tracker.under(); }
    int held() const { return m_tracker.held(); }
    int shown() const { return m_tracker.shown(); }
    // Where the pointer was at the last message, in the host's coordinates.
    platform::Point lastPoint() const { return m_point; }

private:
    struct Shown {
        int under;
        int held;
        MouseState underState;
        MouseState heldState;
    };
    Shown shownNow() const;
    // Repaints the parts whose look changed since before and lets the host hold or let go of the
    // pointer as the parts want.
    void settle(const Shown& before);
    void stopRepeat();

    IClickHost& m_host;
    ClickTracker m_tracker;
    platform::Point m_point;
    bool m_autoRepeat = false;
    bool m_doubleClickIsClick = false;
    bool m_repeating = false;
    std::uintptr_t m_delayTimer = kRepeatDelayTimer;
    std::uintptr_t m_rateTimer = kRepeatTimer;
};

}  // namespace s::gui
