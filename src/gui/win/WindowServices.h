#pragma once

#include "gui/win/MessageBox.h"

namespace s::platform {
class DesktopServices;
class IWindowSystem;
}  // namespace s::platform

namespace s::gui::win {

// What a toolkit window is given when it is made: the window system it opens its display on, the
// desktop's services its links and tray use (none in tests and without a session), and who makes
// the message boxes it shows. A window made in another's display (a popup, a tool window, a box)
// is given its owner's.
struct WindowServices {
    platform::IWindowSystem* windowSystem = nullptr;
    platform::DesktopServices* desktop = nullptr;
    MessageBoxMaker messageBoxes = nullptr;
};

}  // namespace s::gui::win
