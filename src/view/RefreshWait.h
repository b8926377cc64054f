#pragma once

namespace s::file::gui::dialogs::fileaccess {

// How long the refresh task waits after a cycle: the period, but at least 3000 ms while the
// window is hidden in the tray, for periods of a second and more; the period itself below a
// second, and 100 ms at real time (period 1), whatever the window does.
int cycleWaitMilliseconds(int period, bool iconizedToTray);

}  // namespace s::file::gui::dialogs::fileaccess
