// An application window's icon in the desktop's tray, where the desktop services show it (with
// the window's tray menu for trays that show menus themselves), and, with no tray, none: the
// window then iconizes into the taskbar. What the tray reports comes as the tray message (1026).
#include "gui/component/IPopupMenu.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/ShellState.h"
#include "gui/component/Window.h"
#include "platform/DesktopServices.h"

#include <optional>

namespace s::gui::win {

using platform::LParam;
using platform::WParam;

namespace {

// A click with no later one within this many milliseconds of the window's deactivation still
// counts as a click on the active window (the click itself may have taken the activation).
constexpr std::int64_t kDeactivationGraceMs = 150;

}  // namespace

void Window::showTrayIcon(bool on)
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        if (!on && m_shell->keepTrayIcon)
            return;
        m_shell->trayIconShown = on;
        if (on && m_shell->trayIcon == nullptr) {
            if (platform::DesktopServices* desktop = platform::desktopServices())
                m_shell->trayIcon = desktop->createTrayIcon(*m_native, msg::kTrayIcon);
            updateTray();
        }
        if (m_shell->trayIcon != nullptr)
            m_shell->trayIcon->show(m_shell->trayIconShown);
    });
}

void Window::updateTray()
{
    if (m_shell->trayIcon == nullptr)
        return;
    m_shell->trayIcon->setIcons(m_shell->icons);
    m_shell->trayIcon->setTitle(m_title);
    m_shell->trayIcon->setMenu(m_trayMenu != nullptr ? m_trayMenu->describe() : platform::DesktopMenu{});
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
    return m_shell->trayIcon != nullptr && m_shell->trayIcon->hasTray();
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
    m_shell->trayIcon.reset();
    m_shell->trayIconShown = false;
}

void Window::trayMessage(WParam time, LParam what)
{
    switch (what) {
    case platform::kTrayHostAvailable:
    case platform::kTrayHostGone:
        trayHostChanged();
        break;
    case platform::kTrayUserTime:
        if (m_native != nullptr)
            m_native->noteUserTime(static_cast<std::uint32_t>(time));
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

void Window::trayHostChanged()
{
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
