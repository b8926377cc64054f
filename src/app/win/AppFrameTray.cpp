// An application window's icon in the desktop's tray, where the desktop services show it (with
// the window's tray menu for trays that show menus themselves), and, with no tray, none: the
// window then iconizes into the taskbar. What the tray reports comes to the window as the tray
// message.
#include "app/win/AppFrame.h"
#include "app/win/FrameState.h"
#include "gui/component/IPopupMenu.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "platform/DesktopServices.h"

#include <optional>

namespace s::app::win {

using platform::LParam;
using platform::NativeWindow;
using platform::WParam;
using gui::win::WindowEvent;
namespace msg = gui::msg;

namespace {

// A click with no later one within this many milliseconds of the window's deactivation still
// counts as a click on the active window (the click itself may have taken the activation).
constexpr std::int64_t kDeactivationGraceMs = 150;

}  // namespace

void AppFrame::showTrayIcon(bool on)
{
    m_window->runOnThread([&] {
        NativeWindow* native = m_window->getNativeWindow();
        if (native == nullptr)
            return;
        if (!on && m_state->keepTrayIcon)
            return;
        m_state->trayIconShown = on;
        if (on && m_state->trayIcon == nullptr) {
            if (platform::DesktopServices* desktop = m_window->services().desktop)
                m_state->trayIcon = desktop->createTrayIcon(*native, msg::kTrayIcon);
            updateTray();
        }
        if (m_state->trayIcon != nullptr)
            m_state->trayIcon->show(m_state->trayIconShown);
    });
}

void AppFrame::updateTray()
{
    if (m_state->trayIcon == nullptr)
        return;
    m_state->trayIcon->setIcons(m_state->icons);
    m_state->trayIcon->setTitle(m_window->getTitle());
    m_state->trayIcon->setMenu(m_trayMenu != nullptr ? m_trayMenu->describe() : platform::DesktopMenu{});
}

void AppFrame::setTrayMenu(gui::IPopupMenu* menu)
{
    m_window->runOnThread([&] {
        m_trayMenu = menu;
        if (m_state->trayIcon != nullptr)
            updateTray();
    });
}

bool AppFrame::trayCommand(WParam wParam)
{
    if (wParam > 0xFFFF || m_trayMenu == nullptr)
        return false;
    const auto id = static_cast<std::int32_t>(platform::loWord(wParam));
    if (!m_trayMenu->ownsCommand(id))
        return false;
    m_trayMenu->dispatchCommand(id);
    return true;
}

void AppFrame::refreshTrayIcon()
{
    m_window->runOnThread([&] {
        if (m_state->trayIconShown)
            updateTray();
    });
}

bool AppFrame::isTrayIconShown() const
{
    return m_state->trayIconShown;
}

bool AppFrame::hasTrayHost() const
{
    return m_state->trayIcon != nullptr && m_state->trayIcon->hasTray();
}

void AppFrame::setKeepTrayIcon(bool on)
{
    m_window->runOnThread([&] {
        if (m_state->keepTrayIcon == on)
            return;
        m_state->keepTrayIcon = on;
        if (on)
            showTrayIcon(true);
        else if (!m_state->iconized)
            showTrayIcon(false);
    });
}

void AppFrame::setAlwaysShowTrayIcon(bool on)
{
    m_window->runOnThread([&] {
        m_state->alwaysShowTrayIcon = on;
        if (m_window->getNativeWindow() == nullptr)
            return;
        if (on && !m_state->trayIconShown)
            showTrayIcon(true);
        else if (!on && m_state->trayIconShown && !m_state->iconized)
            showTrayIcon(false);
    });
}

void AppFrame::dropTrayIcons()
{
    m_state->trayIcon.reset();
    m_state->trayIconShown = false;
}

void AppFrame::trayMessage(WParam time, LParam what)
{
    switch (what) {
    case platform::kTrayHostAvailable:
    case platform::kTrayHostGone:
        trayHostChanged();
        break;
    case platform::kTrayUserTime:
        if (NativeWindow* native = m_window->getNativeWindow())
            native->noteUserTime(static_cast<std::uint32_t>(time));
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

void AppFrame::trayHostChanged()
{
    // An iconized window follows the trays: into the tray when one comes, back to the taskbar
    // (minimised) when the last goes, so that it never stays out of reach.
    NativeWindow* native = m_window->getNativeWindow();
    if (!m_state->iconized || native == nullptr)
        return;
    if (hasTrayHost() && m_state->iconizedInTaskbar) {
        hideIntoTray();
    } else if (!hasTrayHost() && !m_state->iconizedInTaskbar) {
        m_state->iconizedInTaskbar = true;
        native->show(platform::SW_SHOWMINNOACTIVE);
    }
}

void AppFrame::trayClicked()
{
    NativeWindow* native = m_window->getNativeWindow();
    if (m_state->trayClickToggles && native != nullptr) {
        const std::optional<std::int64_t>& left = m_state->lastDeactivation;
        if (m_state->iconized)
            restoreFromTray();
        else if (m_state->active || (left.has_value() && now() - *left <= kDeactivationGraceMs))
            iconizeToTray();
        else {
            activate();
            if (native->isMinimized())
                restoreFromTray();
        }
    }
    m_window->notify(WindowEvent::TrayClick);
}

void AppFrame::trayMenuAsked()
{
    NativeWindow* native = m_window->getNativeWindow();
    if (m_trayMenu == nullptr || native == nullptr)
        return;
    m_window->notify(WindowEvent::TrayMenu);
    // The menu's own grab closes it on a click elsewhere: the window need not come forward first.
    const platform::Point at = native->display().cursorPos();
    m_trayMenu->showAbove(at.x, at.y, m_window);
}

}  // namespace s::app::win
