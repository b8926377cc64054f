/*
 * Turns pointer and popup events on a menu bar into one action at a time for the caller to carry
 * out, keeping the hot, pressed, open and pending-switch entries as indices with -1 for none. The
 * caller reports a popup opening with popupOpened and its closing with popupClosed; popupClosed
 * either returns Open for a switch asked for while the popup was open, or stamps the close time
 * that pressed checks.
 */
#include "gui/menu/MenuBarTracker.h"

namespace s::gui::win {

MenuBarTracker::Outcome MenuBarTracker::setHot(int entry)
{
    // No change gives Action::None, so the caller repaints nothing.
    if (entry == m_hot)
        return {};
    m_hot = entry;
    return {Action::Repaint, entry};
}

MenuBarTracker::Outcome MenuBarTracker::pointerMoved(int entry, bool entryIsSubmenu)
{
    if (m_open >= 0) {
        // Comparing with m_switchTo keeps further moves over the same entry, while its close is
        // pending, from asking to close again.
        if (entry >= 0 && entry != m_open && entryIsSubmenu && entry != m_switchTo) {
            m_switchTo = entry;
            m_hot = entry;
            return {Action::ClosePopup, m_open};
        }
        return {};
    }
    const Outcome outcome = setHot(entry);
    // A held button stops hover from opening a popup; in that case the setHot outcome (a repaint
    // or nothing) is returned instead.
    if (entry >= 0 && entryIsSubmenu && m_hoverOpens && m_pressed < 0)
        return {Action::Open, entry};
    return outcome;
}

MenuBarTracker::Outcome MenuBarTracker::pressed(int entry, bool entryIsSubmenu, std::int64_t nowMs)
{
    if (entry < 0)
        return {};
    m_hot = entry;
    m_pressed = entry;
    if (m_open >= 0) {
        m_switchTo = -1;
        return {Action::ClosePopup, m_open};
    }
    const std::int64_t sinceClose = nowMs - m_lastCloseMs;
    // Example: a popup closed at 1000 and a press at 1300 gives 300, below 500, so it only
    // repaints. A negative difference (a clock that went back) never blocks.
    if (m_closedOnce && sinceClose >= 0 && sinceClose < kReopenDelayMs)
        return {Action::Repaint, entry};
    if (entryIsSubmenu)
        return {Action::Open, entry};
    return {Action::Repaint, entry};
}

MenuBarTracker::Outcome MenuBarTracker::released(int entry, bool entryIsSubmenu)
{
    const int pressedEntry = m_pressed;
    m_pressed = -1;
    // Only an item entry, pressed and released over the same entry while no popup is open, sends
    // its command; anything else repaints the hot entry.
    if (pressedEntry >= 0 && entry == pressedEntry && !entryIsSubmenu && m_open < 0) {
        m_hot = -1;
        return {Action::Dispatch, entry};
    }
    return {Action::Repaint, m_hot};
}

MenuBarTracker::Outcome MenuBarTracker::left()
{
    if (m_open >= 0)
        return {};
    m_pressed = -1;
    return setHot(-1);
}

void MenuBarTracker::popupOpened(int entry)
{
    m_open = entry;
    m_hot = entry;
}

MenuBarTracker::Outcome MenuBarTracker::popupClosed(std::int64_t nowMs)
{
    m_open = -1;
    m_pressed = -1;
    if (m_switchTo >= 0) {
        const int next = m_switchTo;
        m_switchTo = -1;
        m_hot = next;
        return {Action::Open, next};
    }
    // Only a close with no switch pending starts the reopen delay; a switch opens the next entry
    // at once.
    m_closedOnce = true;
    m_lastCloseMs = nowMs;
    m_hot = -1;
    return {Action::Repaint, -1};
}

MenuBarTracker::Outcome MenuBarTracker::switchTo(int entry)
{
    if (entry < 0)
        return {};
    if (m_open < 0) {
        m_hot = entry;
        return {Action::Open, entry};
    }
    m_switchTo = entry;
    m_hot = entry;
    return {Action::ClosePopup, m_open};
}

void MenuBarTracker::reset()
{
    m_hot = -1;
    m_pressed = -1;
    m_open = -1;
    m_switchTo = -1;
    m_hoverOpens = false;
    m_closedOnce = false;
    m_lastCloseMs = 0;
}

}  // namespace s::gui::win
