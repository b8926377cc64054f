#pragma once

#include "app/IAppWindow.h"
#include "platform/NativeWindow.h"
#include "platform/TrayIcon.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace s::app::win {

// What an application frame keeps for its behaviours (AppFrame.cpp, AppFrameTray.cpp).
struct FrameState {
    bool keepOnTop = false;
    MiddleClickAction middleClick = MiddleClickAction::DoNothing;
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
    // The program's icon in every size it has: the frame's small and big icons, the tray's.
    std::vector<platform::Icon> icons;
    // The icon in the desktop's tray; made when the icon is first shown, with the frame.
    std::unique_ptr<platform::TrayIcon> trayIcon;
    // Told with a WM_NULL post once the window has closed (a thread that waits for it); 0: none.
    platform::WindowId closedNotice = 0;
    // The names of the hot keys registered for the frame; they end with it.
    std::vector<std::string> hotKeyNames;
};

}  // namespace s::app::win
