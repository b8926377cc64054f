#pragma once

#include "platform/TrayIcon.h"
#include "platform/linux/desktop/StatusNotifier.h"

#include <memory>
#include <string>

namespace s::platform {


// The program's icon on a freedesktop desktop: the panel's StatusNotifierItem (its menu
// exported for the panel) where a panel shows them, else the window system's tray (XEmbed),
// one at a time, moving between them as the panel comes and goes. Without either the window
// iconizes into the taskbar. What the panel reports reaches the owner as the tray message
// (TrayIcon.h), as the window system's tray reports do.
class DesktopTrayIcon final : public TrayIcon {
public:
    // Null when there is neither a bus for the panel nor a tray of the window system.
    static std::unique_ptr<TrayIcon> create(DesktopBus* bus, const std::string& applicationId, NativeWindow& owner,
                                            unsigned message);
    ~DesktopTrayIcon() override;
    DesktopTrayIcon(const DesktopTrayIcon&) = delete;
    DesktopTrayIcon& operator=(const DesktopTrayIcon&) = delete;

    void setIcons(const std::vector<Icon>& icons) override;
    void setTitle(const std::string& title) override;
    void setMenu(const DesktopMenu& menu) override;
    void show(bool on) override;
    bool hasTray() const override;

private:
    DesktopTrayIcon(WindowId owner, unsigned message, std::unique_ptr<TrayIcon> systemTray);
    StatusNotifierItem::Listener panelListener() const;
    void panelChanged(bool available);
    void place();

    WindowId m_owner;
    unsigned m_message;
    std::unique_ptr<TrayIcon> m_systemTray;
    std::unique_ptr<StatusNotifierItem> m_panelItem;
    // A panel shows StatusNotifierItems (it is then preferred to the system tray).
    bool m_panelHost = false;
    bool m_shown = false;
    // The panel's reports reach the icon on its window's thread only while it lives.
    std::shared_ptr<DesktopTrayIcon*> m_self;
};

}  // namespace s::platform
