#pragma once

#include <cstdint>

namespace s::gui::win {

// The pointer state of a menu bar: which entry is hot, which entry's popup is open, the switch to
// another entry while a popup is open, and the rule that a press within 500 ms of a popup closing
// opens nothing (the press that closed a popup must not open it again). Times are milliseconds
// of a clock the caller gives; the tracker keeps no time of its own.
class MenuBarTracker {
public:
    static constexpr std::int64_t kReopenDelayMs = 500;

    enum class Action {
        None,
        Repaint,       // the hot entry changed
        Open,          // open the popup of entry
        ClosePopup,    // close the open popup (a switch follows when one was asked for)
        Dispatch,      // send the command of the item at entry
    };
    struct Outcome {
        Action action = Action::None;
        int entry = -1;
    };

    // The pointer is over entry (-1: over none). While a popup is open, another submenu entry
    // closes it and asks for that entry's popup next; with hover-opens, a submenu entry opens
    // without a click.
    Outcome pointerMoved(int entry, bool entryIsSubmenu);
    // The left button went down over entry.
    Outcome pressed(int entry, bool entryIsSubmenu, std::int64_t nowMs);
    // The left button came up over entry; an item entry pressed and released sends its command.
    Outcome released(int entry, bool entryIsSubmenu);
    // The pointer left the bar, or the capture was lost, while no popup is open.
    Outcome left();

    // The popup of entry is now open.
    void popupOpened(int entry);
    // The open popup has closed: opens the entry asked for by a switch, or records the time.
    Outcome popupClosed(std::int64_t nowMs);
    // Close the open popup and open entry's instead (keyboard moves along the bar).
    Outcome switchTo(int entry);

    int hotEntry() const { return m_hot; }
    int openEntry() const { return m_open; }
    bool isPressed() const { return m_pressed >= 0; }
    bool isPopupOpen() const { return m_open >= 0; }

    void setHoverOpens(bool on) { m_hoverOpens = on; }
    bool hoverOpens() const { return m_hoverOpens; }
    void reset();

private:
    Outcome setHot(int entry);

    int m_hot = -1;
    int m_pressed = -1;
    int m_open = -1;
    int m_switchTo = -1;
    bool m_hoverOpens = false;
    bool m_closedOnce = false;
    std::int64_t m_lastCloseMs = 0;
};

}  // namespace s::gui::win
