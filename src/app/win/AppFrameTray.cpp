// An application window's icon in the desktop's tray: a StatusNotifierItem when a panel shows
// them (its menu exported for the panel), else the window system's tray (XEmbed), and, with
// neither, none: the window then iconizes into the taskbar. What the trays report comes to the
// window as the tray message, with the tray's number in wParam.
#include "app/win/AppFrame.h"
#include "app/win/FrameState.h"
#include "gui/component/IPopupMenu.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "platform/StartupId.h"

#include <optional>

namespace s::app::win {

using platform::LParam;
using platform::NativeWindow;
using platform::WParam;
using gui::win::WindowEvent;
namespace msg = gui::msg;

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

void AppFrame::showTrayIcon(bool on)
{
    m_window->runOnThread([&] {
        NativeWindow* native = m_window->getNativeWindow();
        if (native == nullptr)
            return;
        if (!on && m_state->keepTrayIcon)
            return;
        m_state->trayIconShown = on;
        if (on && m_state->systemTray == nullptr && m_state->panelItem == nullptr) {
            m_state->systemTray = native->display().createTrayIcon(*native, msg::kTrayIcon);
            if (m_state->bus != nullptr)
                m_state->panelItem = std::make_unique<platform::StatusNotifierItem>(
                    *m_state->bus, "ostrel", panelListener(m_window->getWindowId()));
            updateTray();
        }
        placeTrayIcons();
    });
}

void AppFrame::placeTrayIcons()
{
    // One icon at a time: the panel's item where a panel shows them, else the system tray's.
    const bool panel = m_state->panelHost && m_state->panelItem != nullptr;
    if (m_state->panelItem != nullptr)
        m_state->panelItem->show(m_state->trayIconShown && panel);
    if (m_state->systemTray != nullptr)
        m_state->systemTray->show(m_state->trayIconShown && !panel);
}

void AppFrame::updateTray()
{
    const std::string& title = m_window->getTitle();
    if (m_state->systemTray != nullptr) {
        m_state->systemTray->setIcons(m_state->icons);
        m_state->systemTray->setTitle(title);
    }
    if (m_state->panelItem != nullptr) {
        m_state->panelItem->setIcons(m_state->icons);
        m_state->panelItem->setTitle(title);
        m_state->panelItem->setMenu(m_trayMenu != nullptr ? m_trayMenu->describe() : platform::DesktopMenu{});
    }
}

void AppFrame::setTrayMenu(gui::IPopupMenu* menu)
{
    m_window->runOnThread([&] {
        m_trayMenu = menu;
        if (m_state->panelItem != nullptr)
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
    return (m_state->panelHost && m_state->panelItem != nullptr) ||
           (m_state->systemTray != nullptr && m_state->systemTray->hasTray());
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
    m_state->panelItem.reset();
    m_state->systemTray.reset();
    m_state->panelHost = false;
    m_state->trayIconShown = false;
}

void AppFrame::trayMessage(WParam source, LParam what)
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

void AppFrame::trayHostChanged(WParam source, bool available)
{
    if (source == kPanel)
        m_state->panelHost = available;
    placeTrayIcons();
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
