#pragma once

#include "gui/component/Window.h"
#include "gui/menu/MenuSession.h"
#include "platform/WindowTypes.h"

// What tests read of the menu open on the calling thread (call them on the menu owner's thread,
// where the menu's loop runs and keeps serving sends).
namespace s::gui::testing {

inline int openMenuLevels()
{
    win::MenuSession* session = win::MenuSession::active();
    return session != nullptr ? session->levelCount() : 0;
}

inline platform::Rect menuPopupBounds(int level)
{
    win::MenuSession* session = win::MenuSession::active();
    win::Window* popup = session != nullptr ? session->popupAt(level) : nullptr;
    return popup != nullptr && popup->getNativeWindow() != nullptr ? popup->getNativeWindow()->bounds() : platform::Rect{};
}

// The screen point in the middle of a row of an open popup.
inline platform::Point menuRowCentre(int level, int row)
{
    win::MenuSession* session = win::MenuSession::active();
    win::MenuPanel* panel = session != nullptr ? session->panelAt(level) : nullptr;
    if (panel == nullptr)
        return {};
    const platform::Rect r = panel->rowRect(row);
    return {panel->getScreenX() + (r.left + r.right) / 2, panel->getScreenY() + (r.top + r.bottom) / 2};
}

// -2 when no such popup is open.
inline int menuHighlighted(int level)
{
    win::MenuSession* session = win::MenuSession::active();
    win::MenuPanel* panel = session != nullptr ? session->panelAt(level) : nullptr;
    return panel != nullptr ? panel->highlighted() : -2;
}

// How far an open popup's items are scrolled, and whether a row of it shows whole (false when no
// such popup is open).
inline int menuScrollOffset(int level)
{
    win::MenuSession* session = win::MenuSession::active();
    win::MenuPanel* panel = session != nullptr ? session->panelAt(level) : nullptr;
    return panel != nullptr ? panel->scrollOffset() : -1;
}

inline bool menuRowShown(int level, int row)
{
    win::MenuSession* session = win::MenuSession::active();
    win::MenuPanel* panel = session != nullptr ? session->panelAt(level) : nullptr;
    return panel != nullptr && panel->isRowShown(row);
}

}  // namespace s::gui::testing
