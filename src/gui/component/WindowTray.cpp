// An application window's icon in the desktop's tray: a StatusNotifierItem when a panel shows
// them (its menu exported for the panel), else the window system's tray (XEmbed), and, with
// neither, none: the window then iconizes into the taskbar. What the trays report comes as the
// tray message (1026), with the tray's number in wParam.
#include "gui/component/IPopupMenu.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/ShellState.h"
#include "gui/component/Window.h"
#include "platform/StartupId.h"

#include <optional>

namespace s::gui::win {

using platform::LParam;
using platform::WParam;

namespace {

// The tray message's wParam: which tray reports.
constexpr WParam kSystemTray = 0;
constexpr WParam kPanel = 1;
// A click with no later one within this many milliseconds of the window's deactivation still
// counts as a click on the active window (the click itself may have taken the activation).
constexpr std::int64_t kDeactivationGraceMs = 150;

// Hands the panel's reports to the window's thread; runs on the bus thread.
platform::StatusNotifierItem::Listener panelListener(platform::WindowId window)
{
    return [window](const platform::StatusNotifierEvent& event) {
        using Kind = platform::StatusNotifierEvent::Kind;
        const auto tray = [window](LParam what) { platform::postMessage(window, msg::kTrayIcon, kPanel, what); };
        switch (event.kind) {
        case Kind::HostAvailable: tray(platform::kTrayHostAvailable); break;
        case Kind::HostGone: tray(platform::kTrayHostGone); break;
        case Kind::Activate:
            // The panel's token may carry the time of the click (0: now).
            platform::postMessage(window, msg::kUserTime, platform::startupIdTime(event.activationToken), 0);
            tray(platform::WM_LBUTTONDOWN);
            break;
        case Kind::SecondaryActivate: tray(platform::WM_MBUTTONDOWN); break;
        case Kind::ContextMenu: tray(platform::WM_RBUTTONDOWN); break;
        case Kind::MenuCommand:
            platform::postMessage(window, msg::kUserTime, event.timestamp, 0);
            platform::postMessage(window, platform::WM_COMMAND, static_cast<WParam>(event.command), 0);
            break;
        }
    };
}

}  // namespace

void Window::showTrayIcon(bool on)
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        if (!on && m_shell->keepTrayIcon)
            return;
        m_shell->trayIconShown = on;
        if (on && m_shell->systemTray == nullptr && m_shell->panelItem == nullptr) {
            m_shell->systemTray = m_native->display().createTrayIcon(*m_native, msg::kTrayIcon);
            if (m_shell->bus != nullptr)
                m_shell->panelItem =
                    std::make_unique<platform::StatusNotifierItem>(*m_shell->bus, "ostrel", panelListener(getWindowId()));
            updateTray();
        }
        placeTrayIcons();
    });
}

void Window::placeTrayIcons()
{
    // One icon at a time: the panel's item where a panel shows them, else the system tray's.
    const bool panel = m_shell->panelHost && m_shell->panelItem != nullptr;
    if (m_shell->panelItem != nullptr)
        m_shell->panelItem->show(m_shell->trayIconShown && panel);
    if (m_shell->systemTray != nullptr)
        m_shell->systemTray->show(m_shell->trayIconShown && !panel);
}

void Window::updateTray()
{
    if (m_shell->systemTray != nullptr) {
        m_shell->systemTray->setIcons(m_shell->icons);
        m_shell->systemTray->setTitle(m_title);
    }
    if (m_shell->panelItem != nullptr) {
        m_shell->panelItem->setIcons(m_shell->icons);
        m_shell->panelItem->setTitle(m_title);
        m_shell->panelItem->setMenu(m_trayMenu != nullptr ? m_trayMenu->describe() : platform::DesktopMenu{});
    }
}

void Window::refreshTrayIcon()
{
    runOnThread([&] {
        if (m_shell->trayIconShown)
            updateTray();
    });
}

bool Window::isTrayIconShown() const
{
    return m_shell->trayIconShown;
}

bool Window::hasTrayHost() const
{
    return (m_shell->panelHost && m_shell->panelItem != nullptr) ||
           (m_shell->systemTray != nullptr && m_shell->systemTray->hasTray());
}

void Window::setKeepTrayIcon(bool on)
{
    runOnThread([&] {
        if (m_shell->keepTrayIcon == on)
            return;
        m_shell->keepTrayIcon = on;
        if (on)
            showTrayIcon(true);
        else if (!m_shell->iconized)
            showTrayIcon(false);
    });
}

void Window::setAlwaysShowTrayIcon(bool on)
{
    runOnThread([&] {
        m_shell->alwaysShowTrayIcon = on;
        if (m_native == nullptr)
            return;
        if (on && !m_shell->trayIconShown)
            showTrayIcon(true);
        else if (!on && m_shell->trayIconShown && !m_shell->iconized)
            showTrayIcon(false);
    });
}

void Window::dropTrayIcons()
{
    m_shell->panelItem.reset();
    m_shell->systemTray.reset();
    m_shell->panelHost = false;
    m_shell->trayIconShown = false;
}

void Window::trayMessage(WParam source, LParam what)
{
    switch (what) {
    case platform::kTrayHostAvailable:
    case platform::kTrayHostGone:
        trayHostChanged(source, what == platform::kTrayHostAvailable);
        break;
    case platform::WM_LBUTTONDOWN:
        trayClicked();
        break;
    case platform::WM_RBUTTONDOWN:
        trayMenuAsked();
        break;
    default:
        break;
    }
}

void Window::trayHostChanged(WParam source, bool available)
{
    if (source == kPanel)
        m_shell->panelHost = available;
    placeTrayIcons();
    // An iconized window follows the trays: into the tray when one comes, back to the taskbar
    // (minimised) when the last goes, so that it never stays out of reach.
    if (!m_shell->iconized || m_native == nullptr)
        return;
    if (hasTrayHost() && m_shell->iconizedInTaskbar) {
        hideIntoTray();
    } else if (!hasTrayHost() && !m_shell->iconizedInTaskbar) {
        m_shell->iconizedInTaskbar = true;
        m_native->show(platform::SW_SHOWMINNOACTIVE);
    }
}

void Window::trayClicked()
{

    if (m_shell->trayClickToggles && m_native != nullptr) {
        const std::optional<std::int64_t>& left = m_shell->lastDeactivation;
        if (m_shell->iconized)
            restoreFromTray();
        else if (m_shell->active || (left.has_value() && now() - *left <= kDeactivationGraceMs))
            iconizeToTray();
        else {
            activate(true);
            if (m_native->isMinimized())
                restoreFromTray();
        }
    }
    notify(WindowEvent::TrayClick);
}

void Window::trayMenuAsked()
{
    if (m_trayMenu == nullptr || m_native == nullptr)
        return;
    notify(WindowEvent::TrayMenu);
    // The menu's own grab closes it on a click elsewhere: the window need not come forward first.
    const platform::Point at = m_native->display().cursorPos();
    m_trayMenu->showAbove(at.x, at.y, this);
}

}  // namespace s::gui::win
