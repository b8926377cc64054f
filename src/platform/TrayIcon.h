#pragma once

#include "platform/NativeWindow.h"

#include <string>
#include <vector>

namespace s::platform {

// A menu handed to the desktop (DesktopMenu.h; not included here, where X11 code would meet
// its None macro).
struct DesktopMenuEntry;
using DesktopMenu = std::vector<DesktopMenuEntry>;

// What a tray icon tells its window, as the lParam of the window's tray message (posted):
// WM_LBUTTONDOWN, WM_RBUTTONDOWN or WM_MBUTTONDOWN for a press on the icon, and these two when
// a tray appears (the icon docks there when it is shown) or goes away; hasTray() then says
// whether one shows the icon now. Before a press or a chosen menu item (WM_COMMAND) that the
// tray timed itself, kTrayUserTime carries that time in wParam (0: now), so that the window may
// come forward on what follows. wParam is 0 otherwise.
inline constexpr LParam kTrayHostAvailable = 0x7F01;
inline constexpr LParam kTrayHostGone = 0x7F02;
inline constexpr LParam kTrayUserTime = 0x7F03;

// The program's icon in the desktop's tray. The window hears at once whether a tray is there,
// and again whenever that changes: a tray that restarts takes the icon again. Used on its
// window's thread; the window must outlive it.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // The icon in one or more sizes (non-premultiplied ARGB); the tray's size picks one.
    virtual void setIcons(const std::vector<Icon>& icons) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The menu for a tray that shows menus itself (a desktop panel); its items come as
    // WM_COMMAND. Trays that do not leave the menu to the window (WM_RBUTTONDOWN).
    virtual void setMenu(const DesktopMenu& menu) { (void)menu; }
    // Docks the icon in the tray (now, or when a tray comes) or takes it out.
    virtual void show(bool on) = 0;
    // Whether a tray is there now (the window hears of changes as messages, later).
    virtual bool hasTray() const = 0;
};

}  // namespace s::platform
