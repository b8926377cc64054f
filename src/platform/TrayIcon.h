#pragma once

#include "platform/NativeWindow.h"

#include <string>
#include <vector>

namespace s::platform {

// What a tray icon tells its window, as the lParam of the window's tray message (posted, with
// wParam 0): WM_LBUTTONDOWN, WM_RBUTTONDOWN or WM_MBUTTONDOWN for a press on the icon, and
// these two when a tray appears (the icon docks there when it is shown) or goes away.
inline constexpr LParam kTrayHostAvailable = 0x7F01;
inline constexpr LParam kTrayHostGone = 0x7F02;

// The program's icon in the desktop's system tray, through the window system (the XEmbed tray of
// X11 desktops). The window hears at once whether a tray is there, and again whenever that
// changes: a tray that restarts takes the icon again. Used on its window's thread; the window
// must outlive it.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // The icon in one or more sizes (non-premultiplied ARGB); the tray's size picks one.
    virtual void setIcons(const std::vector<Icon>& icons) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Docks the icon in the tray (now, or when a tray comes) or takes it out.
    virtual void show(bool on) = 0;
    // Whether a tray is there now (the window hears of changes as messages, later).
    virtual bool hasTray() const = 0;
};

}  // namespace s::platform
