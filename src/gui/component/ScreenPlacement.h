#pragma once

#include "platform/WindowTypes.h"

#include <vector>

namespace s::gui::win {

// Where an application window may stand: the rules of its on-screen check, centring and moving
// onto the screen, taken per monitor. Against the union of all monitors, a window could stand in
// the part of that rectangle no monitor shows (beside a smaller monitor) and count as on screen.

// True when the window is more than 10 pixels wide and high and shows at least 10 pixels of
// itself, across and down, on one monitor.
bool isOnMonitor(const platform::Rect& window, const std::vector<platform::Rect>& monitors);

// The window's top-left corner centred in the work area, but never left of it or above it.
platform::Point centredIn(const platform::Rect& window, const platform::Rect& workArea);

// The window's top-left corner moved so that its right and bottom edges stay inside the monitor,
// then never left of it or above it.
platform::Point movedOnto(const platform::Rect& window, const platform::Rect& monitor);

// The window made no larger than the work area, then moved inside it (centred when asked): a
// default or stored size taken at another scale or on a larger screen never puts the window's
// edges, buttons or status line off screen.
platform::Rect fittedInto(const platform::Rect& window, const platform::Rect& workArea, bool centre);

}  // namespace s::gui::win
