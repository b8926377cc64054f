#pragma once

#include "app/IAppWindow.h"
#include "platform/NativeWindow.h"
#include "platform/TrayIcon.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace s::gui::win {

// What an application window keeps for its behaviours (WindowShell.cpp, WindowTray.cpp); a fresh
// one comes with every reset of the window.
struct ShellState {
    bool keepOnTop = false;
    app::MiddleClickAction middleClick = app::MiddleClickAction::DoNothing;
    bool showInTaskbar = true;
    bool closeToTray = false;
    bool iconized = false;
    // Iconized while no tray was there: minimised in the taskbar rather than hidden.
    bool iconizedInTaskbar = false;
    bool trayIconShown = false;
    bool keepTrayIcon = false;
    bool alwaysShowTrayIcon = false;
    bool trayClickToggles = true;
    bool active = false;
    // When the window last stopped being active (the loop's clock); none while active or before.
    std::optional<std::int64_t> lastDeactivation;
    bool wasMaximized = false;
    // The frame's rectangle the last time it was moved or sized while neither maximized nor
    // minimised.
    platform::Rect normalBounds = platform::Rect::fromSize(0, 0, 500, 500);
    bool onScreenCheck = true;
    // The program's icon in every size it has: the frame's small and big icons, the tray's.
    std::vector<platform::Icon> icons;
    // The icon in the desktop's tray; made when the icon is first shown, with the frame.
    std::unique_ptr<platform::TrayIcon> trayIcon;
    int modalDepth = 0;
    // Told with a WM_NULL post once the window has closed (a thread that waits for it); 0: none.
    platform::WindowId closedNotice = 0;
};

}  // namespace s::gui::win
