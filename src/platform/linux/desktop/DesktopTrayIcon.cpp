#include "platform/linux/desktop/DesktopTrayIcon.h"

#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/StartupId.h"
#include "platform/linux/desktop/StatusNotifier.h"

namespace s::platform {

std::unique_ptr<TrayIcon> DesktopTrayIcon::create(DesktopBus* bus, const std::string& applicationId,
                                                  NativeWindow& owner, unsigned message)
{
    std::unique_ptr<TrayIcon> systemTray = owner.display().createTrayIcon(owner, message);
    if (bus == nullptr && systemTray == nullptr)
        return nullptr;
    std::unique_ptr<DesktopTrayIcon> icon(new DesktopTrayIcon(owner.id(), message, std::move(systemTray)));
    if (bus != nullptr)
        icon->m_panelItem = std::make_unique<StatusNotifierItem>(
*bus, applicationId, icon->panelListener());
    return icon;
}

// Hands the panel's reports to the icon's window; runs on the bus thread. A host that comes or
// goes changes where the icon is, on the window's thread, before the window hears of it.
StatusNotifierItem::Listener DesktopTrayIcon::panelListener() const
{
    return [owner = m_owner, message = m_message, icon = std::weak_ptr(m_self)](const StatusNotifierEvent& event) {
        using Kind = StatusNotifierEvent::Kind;
        const auto tell = [&](LParam what) { postMessage(owner, message, 0, what); };
        const auto timed = [&](std::uint32_t time) { postMessage(owner, message, time, kTrayUserTime); };
        switch (event.kind) {
        case Kind::HostAvailable:
        case Kind::HostGone:
            invokeLater(owner, [icon, available = event.kind == Kind::HostAvailable] {
                if (const std::shared_ptr<DesktopTrayIcon*> alive = icon.lock())
                    (*alive)->panelChanged(available);
            });
            break;
        case Kind::Activate:
            // The panel's token may carry the time of the click (0: now).
            timed(startupIdTime(event.activationToken));
            tell(WM_LBUTTONDOWN);
            break;
        case Kind::SecondaryActivate: tell(WM_MBUTTONDOWN); break;
        case Kind::ContextMenu: tell(WM_RBUTTONDOWN); break;
        case Kind::MenuCommand:
            timed(event.timestamp);
            postMessage(owner, WM_COMMAND, static_cast<WParam>(event.command), 0);
            break;
        }
    };
}

DesktopTrayIcon::DesktopTrayIcon(WindowId owner, unsigned message, std::unique_ptr<TrayIcon> systemTray)
    : m_owner(owner), m_message(message), m_systemTray(std::move(systemTray)),
      m_self(std::make_shared<DesktopTrayIcon*>(this))
{
}

// The panel's item first: its listener is never called once it is gone.
DesktopTrayIcon::~DesktopTrayIcon()
{
    m_panelItem.reset();
    m_systemTray.reset();
}

void DesktopTrayIcon::setIcons(const std::vector<Icon>& icons)
{
    if (m_systemTray != nullptr)
        m_systemTray->setIcons(icons);
    if (m_panelItem != nullptr)
        m_panelItem->setIcons(icons);
}

void DesktopTrayIcon::setTitle(const std::string& title)
{
    if (m_systemTray != nullptr)
        m_systemTray->setTitle(title);
    if (m_panelItem != nullptr)
        m_panelItem->setTitle(title);
}

void DesktopTrayIcon::setMenu(const DesktopMenu& menu)
{
    if (m_panelItem != nullptr)
        m_panelItem->setMenu(menu);
}

void DesktopTrayIcon::show(bool on)
{
    m_shown = on;
    place();
}

bool DesktopTrayIcon::hasTray() const
{
    return (m_panelHost && m_panelItem != nullptr) || (m_systemTray != nullptr && m_systemTray->hasTray());
}

void DesktopTrayIcon::panelChanged(bool available)
{
    m_panelHost = available;
    place();
    postMessage(m_owner, m_message, 0, available ? kTrayHostAvailable : kTrayHostGone);
}

void DesktopTrayIcon::place()
{
    // One icon at a time: the panel's item where a panel shows them, else the system tray's.
    const bool panel = m_panelHost && m_panelItem != nullptr;
    if (m_panelItem != nullptr)
        m_panelItem->show(m_shown && panel);
    if (m_systemTray != nullptr)
        m_systemTray->show(m_shown && !panel);
}

}  // namespace s::platform
