/*
 * Geometry helpers for placing application windows, with no state. isOnMonitor tests the window
 * against each monitor separately. fittedInto first shrinks the window to the work area, then
 * places it with centredIn or movedOnto, so the shrunken size always fits wherever it is moved.
 */
#include "gui/component/ScreenPlacement.h"

#include <algorithm>

namespace s::gui::win {

bool isOnMonitor(const platform::Rect& window, const std::vector<platform::Rect>& monitors)
{
    // The number of pixels of the window that must show on one monitor, both across and down.
    constexpr int kShown = 10;
    const int width = window.width();
    const int height = window.height();
    if (width <= kShown || height <= kShown)
        return false;
    // 64 bits: stored geometry may hold any 32-bit values.
    const auto x = static_cast<long long>(window.left);
    const auto y = static_cast<long long>(window.top);
    // Example: monitor 0 to 1920 across, window left 1915. Since 1915 > 1910, this monitor does
    // not count, whatever the window's width.
    return std::any_of(monitors.begin(), monitors.end(), [&](const platform::Rect& m) {
        return x <= static_cast<long long>(m.right) - kShown && x + width >= static_cast<long long>(m.left) + kShown &&
               y <= static_cast<long long>(m.bottom) - kShown && y + height >= static_cast<long long>(m.top) + kShown;
    });
}

platform::Point centredIn(const platform::Rect& window, const platform::Rect& workArea)
{
    const int x = workArea.left + (workArea.width() - window.width()) / 2;
    const int y = workArea.top + (workArea.height() - window.height()) / 2;
    // A window wider than the work area gives a negative offset. Example: work area 0 to 1000,
    // window 1200 wide, so x is -100, raised to 0.
    return {std::max(x, workArea.left), std::max(y, workArea.top)};
}

platform::Point movedOnto(const platform::Rect& window, const platform::Rect& monitor)
{
    int x = window.left;
    int y = window.top;
    // Example: monitor right 1920, window from 1800 and 200 wide (right 2000). x becomes 1720, so
    // the right edge lands on the monitor's edge.
    if (window.right >= monitor.right)
        x = monitor.right - window.width();
    if (window.bottom >= monitor.bottom)
        y = monitor.bottom - window.height();
    // The maximum runs last, so for a window larger than the monitor its left and top edges win.
    return {std::max(x, monitor.left), std::max(y, monitor.top)};
}

platform::Rect fittedInto(const platform::Rect& window, const platform::Rect& workArea, bool centre)
{
    // Only the size is clamped here; the position is settled by the helper chosen below.
    const platform::Rect sized = platform::Rect::fromSize(window.left, window.top, std::min(window.width(), workArea.width()),
                                                          std::min(window.height(), workArea.height()));
    const platform::Point at = centre ? centredIn(sized, workArea) : movedOnto(sized, workArea);
    return platform::Rect::fromSize(at.x, at.y, sized.width(), sized.height());
}

}  // namespace s::gui::win
