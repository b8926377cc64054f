#pragma once

#include "platform/TrayIcon.h"

#include <X11/Xlib.h>

namespace s::platform::x11 {

class X11Display;

// The program's icon in an XEmbed system tray (the freedesktop system tray protocol): a small
// window of the display's connection that the tray manager, the owner of the selection
// "_NET_SYSTEM_TRAY_S<screen>", embeds in its panel. A manager that appears later (announced by
// its MANAGER message) takes the icon again; one that goes away gives it back, and the icon
// waits unseen for the next. Presses on the icon are posted to the owner as its tray message.
class XEmbedTrayIcon final : public TrayIcon {
public:
    XEmbedTrayIcon(X11Display& display, WindowId owner, unsigned message);
    ~XEmbedTrayIcon() override;
    XEmbedTrayIcon(const XEmbedTrayIcon&) = delete;
    XEmbedTrayIcon& operator=(const XEmbedTrayIcon&) = delete;

    void setIcons(const std::vector<Icon>& icons) override;
    void setTitle(const std::string& title) override;
    void show(bool on) override;
    bool hasTray() const override { return m_tray != 0; }

    // An event of the display's connection; true when it was the icon's (its window's, its
    // manager's, or a new manager's announcement).
    bool filter(const XEvent& event);

private:
    void watchManager(::Window manager);
    void dock();
    void makeWindow();
    void dropWindow();
    void writeTitle();
    void paint();
    void report(bool available);

    X11Display& m_display;
    WindowId m_owner;
    unsigned m_message;
    Atom m_selection = 0;
    Atom m_manager = 0;
    Atom m_opcode = 0;
    Atom m_trayVisual = 0;
    Atom m_xembedInfo = 0;
    ::Window m_tray = 0;  // the manager's window
    ::Window m_window = 0;
    Colormap m_colormap = 0;  // made for a tray's visual with alpha
    int m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_shown = false;
    int m_reported = -1;  // -1 nothing yet, 0 no tray, 1 a tray
    std::vector<Icon> m_icons;
    std::string m_title;
};

}  // namespace s::platform::x11
