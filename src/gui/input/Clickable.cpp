/*
 * Drives a ClickTracker from window messages for one host. Each handled message takes a snapshot
 * of the shown states, feeds the tracker the part the host reports at the point and fills a
 * Clicks; settle then compares the states with the snapshot, repaints the parts that changed and
 * holds or lets go of the pointer. Auto-repeat uses two host timers in turn, the delay timer once
 * and then the rate timer, and m_repeating records whether either is running.
 */
#include "gui/input/Clickable.h"

#include "platform/Messages.h"

namespace s::gui {

using platform::LParam;
using platform::WParam;

void Clickable::setRepeatTimers(std::uintptr_t delay, std::uintptr_t rate)
{
    // The running repeat is stopped under the old ids before they are replaced, so no timer is
    // left running under an id this object no longer knows.
    stopRepeat();
    m_delayTimer = delay;
    m_rateTimer = rate;
}

Clickable::Shown Clickable::shownNow() const
{
    return {m_tracker.under(), m_tracker.held(), m_tracker.stateOf(m_tracker.under()),
            m_tracker.stateOf(m_tracker.held())};
}

void Clickable::settle(const Shown& before)
{
    const Shown now = shownNow();
    // Up to four parts may have changed; kNone and repeats are skipped so each part is repainted
    // at most once. A part's old state comes from whichever slot held it before, else Normal: the
    // pointer moving from part 1 to part 2 repaints both.
    const int parts[] = {before.under, before.held, now.under, now.held};
    for (std::size_t i = 0; i < 4; ++i) {
        const int part = parts[i];
        bool seen = part == ClickTracker::kNone;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = parts[j] == part;
        if (seen)
            continue;
        MouseState was = MouseState::Normal;
        if (part == before.under)
            was = before.underState;
        else if (part == before.held)
            was = before.heldState;
        if (m_tracker.stateOf(part) != was)
            m_host.clickPartChanged(part);
    }
    // The host is asked only when its hold differs from what the parts want.
    const bool wants = m_tracker.wantsPointer();
    if (wants != m_host.holdsPointer())
        m_host.holdPointer(wants);
}

void Clickable::stopRepeat()
{
    if (!m_repeating)
        return;
    m_repeating = false;
    m_host.stopClickTimer(m_delayTimer);
    m_host.stopClickTimer(m_rateTimer);
}

Clicks Clickable::handle(unsigned code, WParam wParam, LParam lParam)
{
    Clicks clicks;
    switch (code) {
    case platform::WM_MOUSEMOVE: {
        const Shown before = shownNow();
        m_point = platform::pointFromLParam(lParam);
        m_tracker.move(m_host.clickPartAt(m_point));
        clicks.taken = true;
        clicks.dragged = m_tracker.held() != ClickTracker::kNone;
        settle(before);
        break;
    }
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK: {
        const Shown before = shownNow();
        m_point = platform::pointFromLParam(lParam);
        const int part = m_host.clickPartAt(m_point);
        clicks.taken = true;
        clicks.doubleClick = code == platform::WM_LBUTTONDBLCLK;
        stopRepeat();
        // Here the tracker only moves and nothing is held, so the release that follows clicks
        // nothing.
        if (clicks.doubleClick && m_doubleClickIsClick) {
            m_tracker.move(part);
            clicks.pressed = part;
            clicks.clicked = part;
        } else {
            clicks.pressed = m_tracker.press(part).pressed;
            if (clicks.pressed != ClickTracker::kNone && m_autoRepeat)
                m_repeating = m_host.startClickTimer(m_delayTimer, kRepeatDelayMs);
        }
        settle(before);
        break;
    }
    case platform::WM_LBUTTONUP: {
        const Shown before = shownNow();
        m_point = platform::pointFromLParam(lParam);
        clicks.taken = true;
        stopRepeat();
        clicks.clicked = m_tracker.release(m_host.clickPartAt(m_point)).clicked;
        settle(before);
        break;
    }
    case platform::WM_CAPTURECHANGED: {
        clicks.taken = true;
        // Also the echo of letting go ourselves, when nothing is hot or held any more.
        if (!m_tracker.wantsPointer())
            break;
        const Shown before = shownNow();
        stopRepeat();
        m_tracker.cancel();
        clicks.cancelled = true;
        settle(before);
        break;
    }
    case platform::WM_TIMER: {
        // Ticks of other timers, or ones arriving after the repeat stopped, are left for the host.
        if (!m_repeating || (wParam != m_delayTimer && wParam != m_rateTimer))
            break;
        clicks.taken = true;
        if (wParam == m_delayTimer) {
            m_host.stopClickTimer(m_delayTimer);
            // The delay timer fires once: it is stopped and the rate timer starts at
            // kRepeatPeriodMs.
            m_repeating = m_host.startClickTimer(m_rateTimer, kRepeatPeriodMs);
        }
        // With nothing held any more the repeat ends without reporting a tick.
        if (m_tracker.held() == ClickTracker::kNone) {
            stopRepeat();
            break;
        }
        // The parts may have moved under a pointer that did not (a scroll bar's thumb).
        const Shown before = shownNow();
        m_tracker.move(m_host.clickPartAt(m_point));
        clicks.repeated = m_tracker.held();
        settle(before);
        break;
    }
    default:
        break;
    }
    // under is filled for every message, also ones that are not taken.
    clicks.under = m_tracker.under();
    return clicks;
}

void Clickable::cancel()
{
    const Shown before = shownNow();
    stopRepeat();
    m_tracker.cancel();
    settle(before);
}

void Clickable::reset()
{
    // Unlike cancel, nothing is asked of the host: no timers are stopped and the pointer is not
    // let go; the timer ids stay as set.
    m_tracker.cancel();
    m_point = {};
    m_repeating = false;
    m_autoRepeat = false;
    m_doubleClickIsClick = false;
}

}  // namespace s::gui
