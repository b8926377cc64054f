// An application window's behaviours: its object and the settings it applies and writes back,
// showing and hiding in order, the geometry kept, iconizing and restoring, activation, keep on
// top, the middle click, closing, the second copy of the program and the end of the session.
#include "app/IAppBase.h"
#include "app/IAppWindow.h"
#include "gui/component/IconPixels.h"
#include "gui/component/ScreenPlacement.h"
#include "gui/component/ShellState.h"
#include "gui/component/Window.h"
#include "lang/TextIds.h"

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::Rect;
using platform::WParam;

// Uses the display's clock, which the tray's click grace compares in milliseconds; with no native
// window it returns 0.
std::int64_t Window::now() const
{
    return m_native != nullptr ? m_native->display().now() : 0;
}

Rect Window::frameRect() const
{
    // Before a native window exists, the frame is built from the component's own position and
    // size.
    return m_native != nullptr ? m_native->bounds() : Rect::fromSize(getX(), getY(), getWidth(), getHeight());
}

void Window::attachAppWindow(app::IAppWindow* appWindow, bool withVersion)
{
    // A null appWindow only clears the link, and icons, title and geometry stay as they were.
    // m_appWindow is set first, so the setters below write the values just read back to it
    // unchanged.
    runOnThread([&] {
        m_appWindow = appWindow;
        if (appWindow == nullptr)
            return;
        app::IAppBase* application = appWindow->getApplication();
        m_shell->icons.clear();
        if (application != nullptr) {
            // The icons are collected in the order 16, 32, 64, and missing ones are skipped.
            for (const image::Image* image : {application->getIcon16(), application->getIcon32(), application->getIcon64()}) {
                if (image != nullptr)
                    m_shell->icons.push_back(iconOf(*image));
            }
        }
        if (m_native != nullptr && !m_shell->icons.empty()) {
            m_native->setIcon(false, m_shell->icons.front());
            // The small icon is the first one found and the large one the second when there is
            // one. With only 32 and 64 the small icon is 32 and the large 64; with a single icon
            // both are that icon.
            m_native->setIcon(true, m_shell->icons.size() > 1 ? m_shell->icons[1] : m_shell->icons.front());
        }
        bindLocalizer(appWindow->getLocalizer());
        m_titleTextId = appWindow->getTextBase();
        // -1 marks a title without the version.
        m_versionTextId = withVersion ? appWindow->getTextBase() + lang::text::kVersionOffset : -1;
        updateTitle();
        if (appWindow->hasSkinner())
            setSkinner(appWindow->getSkinner());
        setEasyDrag(appWindow->getEasyDrag());
        setKeepOnTop(appWindow->getKeepOnTop());
        setMiddleClickAction(appWindow->getMiddleClickAction());
        // A stored size no screen can hold (a damaged store) is forgotten with the place: the
        // window starts at its default size, centred.
        if (m_native != nullptr) {
            const Rect screen = m_native->display().virtualScreen();
            // A stored size is checked against the whole virtual screen, not one monitor.
            if ((appWindow->hasWidth() && !appWindow->isWidthValid(screen.width())) ||
                (appWindow->hasHeight() && !appWindow->isHeightValid(screen.height())))
                appWindow->forgetGeometry();
        }
        // A stored size is the frame's pixels; the default is the program's, at the display's scale.
        const bool storedSize = appWindow->hasWidth() || appWindow->hasHeight();
        // There are three cases. A stored place sets the whole frame and centres it if it lies on
        // no monitor; a stored size without a place keeps the current corner; with neither, the
        // program's size applies.
        if (appWindow->hasPosition()) {
            setFrameBounds(Rect::fromSize(appWindow->getX(), appWindow->getY(), appWindow->getWidth(),
                                          appWindow->getHeight()));
            if (m_native != nullptr && !isOnScreen())
                centreOnScreen();
        } else if (storedSize) {
            const Rect now = frameRect();
            setFrameBounds(Rect::fromSize(now.left, now.top, appWindow->getWidth(), appWindow->getHeight()));
        } else {
            setSize(appWindow->getWidth(), appWindow->getHeight());
        }
        // This is the first normal frame that sizeChanged stores while the window is maximized or
        // minimized.
        m_shell->normalBounds = frameRect();
    });
}

void Window::show(bool visible, bool activate)
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        if (!visible) {
            if (!m_native->isVisible())
                return;
            // The geometry is saved before hiding, because saveGeometry writes nothing for an
            // invisible window.
            saveGeometry();
            m_native->show(platform::SW_HIDE);
            return;
        }
        // A visible window is left alone unless the call activates a window that is iconized.
        if (m_native->isVisible() && !(activate && m_shell->iconized))
            return;
        // From the tray straight to the window, without a minimise on the way.
        if (activate && m_shell->showInTaskbar && m_shell->iconized) {
            restoreFromTray();
            return;
        }
        // The stored maximized state or the work-area fit is applied before showing, so the first
        // paint is at the final size. The fit centres when there is no stored place or the place
        // is off every monitor.
        if (!m_native->isMaximized() && m_appWindow != nullptr) {
            if (m_appWindow->getMaximized()) {
                maximize();
            } else if (m_shell->onScreenCheck) {
                // A default or stored size and place may come from another scale or a larger
                // screen: the window is shown whole inside the work area of its monitor.
                fitIntoWorkArea(!m_appWindow->hasPosition() || !isOnScreen());
            }
        }
        // SW_SHOWNA shows the window without activating it. The invalidate and update that follow
        // paint it at once.
        m_native->show(activate ? platform::SW_SHOW : platform::SW_SHOWNA);
        invalidateRect(Rect::fromSize(0, 0, getWidth(), getHeight()));
        m_native->update();
        if (activate)
            this->activate(true);
    });
}

void Window::setVisible(bool visible, bool)
{
    // The second argument is ignored, so this never activates the window.
    show(visible, false);
}

void Window::saveGeometry()
{
    runOnThread([&] {
        if (m_appWindow == nullptr || m_native == nullptr || !m_native->isVisible())
            return;
        // When maximized, only the flag is stored and the last normal bounds are kept; a minimized
        // window stores nothing.
        if (m_native->isMaximized()) {
            if (!m_appWindow->getMaximized())
                m_appWindow->setMaximized(true);
            return;
        }
        if (m_native->isMinimized())
            return;
        if (m_appWindow->getMaximized())
            m_appWindow->setMaximized(false);
        const Rect r = m_native->bounds();
        // Each value is written only when it is missing or differs, so an unchanged window writes
        // nothing.
        if (!m_appWindow->hasX() || m_appWindow->getX() != r.left)
            m_appWindow->setX(r.left);
        if (!m_appWindow->hasY() || m_appWindow->getY() != r.top)
            m_appWindow->setY(r.top);
        if (!m_appWindow->hasWidth() || m_appWindow->getWidth() != r.width())
            m_appWindow->setWidth(r.width());
        if (!m_appWindow->hasHeight() || m_appWindow->getHeight() != r.height())
            m_appWindow->setHeight(r.height());
    });
}

void Window::sizeChanged(int kind)
{
    if (m_appWindow == nullptr)
        return;
    const Rect& normal = m_shell->normalBounds;
    // While maximized or minimized the native bounds are not the normal ones, so the normal frame
    // recorded by moved() is stored instead. Only a restore from maximized lays the window out
    // again and saves its real bounds.
    if (kind == platform::SIZE_MAXIMIZED) {
        m_shell->wasMaximized = true;
        doLayout();
        m_appWindow->setMaximized(true);
        m_appWindow->setBounds(normal.left, normal.top, normal.width(), normal.height());
    } else if (kind == platform::SIZE_MINIMIZED) {
        m_shell->wasMaximized = false;
        m_appWindow->setMaximized(false);
        m_appWindow->setBounds(normal.left, normal.top, normal.width(), normal.height());
    } else if (kind == platform::SIZE_RESTORED && m_shell->wasMaximized) {
        m_shell->wasMaximized = false;
        doLayout();
        saveGeometry();
    }
}

void Window::moved()
{
    // The normal frame is recorded only in the normal state, so a maximize or minimize does not
    // overwrite it.
    if (m_native != nullptr && !m_native->isMaximized() && !m_native->isMinimized())
        m_shell->normalBounds = m_native->bounds();
}

bool Window::isOnScreen() const
{
    // With the check off, or no native window, the window counts as on screen and is never moved
    // back.
    if (!m_shell->onScreenCheck || m_native == nullptr)
        return true;
    return isOnMonitor(m_native->bounds(), m_native->display().monitors());
}

void Window::centreOnScreen()
{
    runOnThread([&] { fitIntoWorkArea(true); });
}

void Window::fitIntoWorkArea(bool centre)
{
    if (m_native == nullptr)
        return;
    // With a minimum width of 400 enforced, a 300×200 frame becomes 400×200 before it is fitted to
    // its monitor's work area. Bounds are set only when the result differs.
    const Rect frame = m_native->bounds();
    // At least as large as its content needs (a stored or default size from another language or
    // scale may be smaller), then no larger than the work area.
    const Rect needed = Rect::fromSize(frame.left, frame.top, m_enforceMinWidth ? std::max(frame.width(), getMinWidth()) : frame.width(),
                                       m_enforceMinHeight ? std::max(frame.height(), getMinHeight()) : frame.height());
    const Rect fitted = fittedInto(needed, m_native->display().workArea(frame), centre);
    if (fitted != frame)
        setFrameBounds(fitted);
}

void Window::moveOntoScreen()
{
    runOnThread([&] {
        if (m_native == nullptr || m_native->isMaximized())
            return;
        const Rect frame = m_native->bounds();
        // Only the position changes; the size is kept, and a maximized window is not touched.
        const platform::Point at = movedOnto(frame, m_native->display().monitorArea(frame));
        if (at.x != frame.left || at.y != frame.top)
            setFrameBounds(Rect::fromSize(at.x, at.y, frame.width(), frame.height()));
    });
}

void Window::setOnScreenCheck(bool on)
{
    runOnThread([&] { m_shell->onScreenCheck = on; });
}

void Window::minimize()
{
    show(platform::SW_MINIMIZE);
}

void Window::maximize()
{
    show(platform::SW_MAXIMIZE);
}

void Window::showNormal()
{
    show(platform::SW_SHOWNORMAL);
}

std::uint64_t Window::getSystemHandle() const
{
    std::uint64_t handle = 0;
    // The answer is written inside the thread call and read after it; it stays at its default when
    // there is no native window.
    runOnThread([&] { handle = m_native != nullptr ? m_native->systemHandle() : 0; });
    return handle;
}

bool Window::isMinimized() const
{
    bool minimized = false;
    runOnThread([&] { minimized = m_native != nullptr && m_native->isMinimized(); });
    return minimized;
}

bool Window::isMaximized() const
{
    bool maximized = false;
    runOnThread([&] { maximized = m_native != nullptr && m_native->isMaximized(); });
    return maximized;
}

void Window::setKeepOnTop(bool on)
{
    runOnThread([&] {
        if (m_native != nullptr)
            m_native->setKeepOnTop(on);
        // The shell field is set even without a native window, so isKeepOnTop reports the choice,
        // which is also written to the settings.
        m_shell->keepOnTop = on;
        if (m_appWindow != nullptr)
            m_appWindow->setKeepOnTop(on);
    });
}

bool Window::isKeepOnTop() const
{
    return m_shell->keepOnTop;
}

void Window::setEasyDrag(bool on)
{
    runOnThread([&] {
        m_easyDrag = on;
        if (m_appWindow != nullptr)
            m_appWindow->setEasyDrag(on);
    });
}

void Window::setMiddleClickAction(app::MiddleClickAction action)
{
    runOnThread([&] {
        m_shell->middleClick = action;
        if (m_appWindow != nullptr)
            m_appWindow->setMiddleClickAction(action);
    });
}

app::MiddleClickAction Window::getMiddleClickAction() const
{
    return m_shell->middleClick;
}

void Window::middleClicked()
{
    // Any other action does nothing.
    if (m_shell->middleClick == app::MiddleClickAction::Close)
        close();
    else if (m_shell->middleClick == app::MiddleClickAction::Iconize)
        iconizeToTray();
}

void Window::activate(bool on)
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        if (!on) {
            // Deactivation is a WM_ACTIVATE with WA_INACTIVE sent to the window itself.
            m_native->send(platform::WM_ACTIVATE, static_cast<WParam>(platform::WA_INACTIVE), 0);
            return;
        }
        // The window manager raises and focuses the window it is asked to activate: no keep-on-top
        // round trip (and no writes of the setting for it) is needed to come forward.
        m_native->activate();
        // Clearing the deactivation time makes trayClicked treat the window as active.
        m_shell->active = true;
        m_shell->lastDeactivation.reset();
    });
}

void Window::noteActivation(WParam state)
{
    // The low word of the state carries the activation kind. The time is taken only on the change
    // from active, so repeated inactive notices keep the first time.
    if (static_cast<int>(platform::loWord(state)) == platform::WA_INACTIVE) {
        if (m_shell->active)
            m_shell->lastDeactivation = now();
        m_shell->active = false;
    } else {
        m_shell->active = true;
        m_shell->lastDeactivation.reset();
    }
}

void Window::iconizeToTray()
{
    runOnThread([&] {
        if (m_shell->iconized || m_native == nullptr)
            return;
        // The tray icon is shown before the tray host is checked, because showTrayIcon creates the
        // icon that hasTrayHost asks. With no tray, the window stays minimized in the taskbar, and
        // the flag lets trayHostChanged move it later.
        minimize();
        m_shell->iconized = true;
        if (!m_shell->trayIconShown)
            showTrayIcon(true);
        if (hasTrayHost())
            hideIntoTray();
        else
            m_shell->iconizedInTaskbar = true;
    });
}

void Window::hideIntoTray()
{
    m_shell->iconizedInTaskbar = false;
    // The window is already minimized here, so the geometry save inside show writes nothing.
    show(false, false);
}

void Window::restoreFromTray()
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        if (m_native->isMaximized() && m_appWindow != nullptr)
            m_appWindow->setMaximized(false);
        // The repaint, activation and removal of the tray icon happen only when the window was
        // iconized. showTrayIcon(false) also keeps the icon while keepTrayIcon is set.
        const bool wasIconized = m_shell->iconized;
        m_shell->iconized = false;
        m_shell->iconizedInTaskbar = false;
        // Back as it was before: maximized again when it was maximized.
        m_native->show(platform::SW_RESTORE);
        if (wasIconized) {
            invalidateRect(Rect::fromSize(0, 0, getWidth(), getHeight()));
            activate(true);
            if (!m_shell->alwaysShowTrayIcon)
                showTrayIcon(false);
        }
    });
}

bool Window::isIconizedToTray() const
{
    return m_shell->iconized;
}

void Window::setShowInTaskbar(bool on)
{
    runOnThread([&] {
        // show() reads this to restore an iconized window straight from the tray.
        m_shell->showInTaskbar = on;
        if (m_native != nullptr)
            m_native->setShowInTaskbar(on);
    });
}

void Window::setCloseToTray(bool on)
{
    runOnThread([&] { m_shell->closeToTray = on; });
}

bool Window::systemCommand(WParam command)
{
    // The desktop's close of a window that closes to the tray.
    if ((command & 0xFFF0) != platform::SC_CLOSE || !m_shell->closeToTray || m_shell->iconized)
        return false;
    iconizeToTray();
    return true;
}

void Window::close()
{
    // The close goes through the window's own WM_CLOSE and so reaches closeRequested; nothing is
    // sent while there is no window id.
    const platform::WindowId id = getWindowId();
    if (id != 0)
        platform::sendMessage(id, platform::WM_CLOSE, 0, 0);
}

bool Window::isClosed() const
{
    return m_closed.load();
}

void Window::notifyClosedTo(platform::WindowId window)
{
    runOnThread([&] { m_shell->closedNotice = window; });
}

void Window::closeRequested(platform::NativeWindow& window)
{
    // Without an app window, a Close listener can cancel through m_closeCancelled; otherwise the
    // platform's default handling of WM_CLOSE runs.
    if (m_appWindow == nullptr) {
        m_closeCancelled = false;
        notify(WindowEvent::Close);
        if (!m_closeCancelled)
            window.defaultProc(platform::WM_CLOSE, 0, 0);
        return;
    }
    // An app window is never destroyed here. A second close after the first is ignored, and a
    // cancelled one leaves it open.
    if (m_closed.load())
        return;
    m_closeCancelled = false;
    notify(WindowEvent::Close);
    if (m_closeCancelled)
        return;
    show(false, false);
    if (m_shell->trayIconShown) {
        // The tray icon goes even when keepTrayIcon is set, since keepTrayIcon would otherwise
        // stop showTrayIcon(false).
        m_shell->keepTrayIcon = false;
        showTrayIcon(false);
    }
    // The frame stays until the window goes back to its pool.
    m_closed = true;
    if (m_shell->closedNotice != 0)
        platform::postMessage(m_shell->closedNotice, platform::WM_NULL);
}

void Window::sessionEnding(WParam ending, LParam flags)
{
    // Only a nonzero ending with no flags closes the window. The close is sent, so closeRequested
    // saves the geometry before the application saves its settings.
    if (ending == 0 || flags != 0 || m_closed.load() || m_native == nullptr)
        return;
    m_native->send(platform::WM_CLOSE, 0, 0);
    if (m_appWindow != nullptr && m_appWindow->getApplication() != nullptr)
        m_appWindow->getApplication()->saveSettings();
}

void Window::secondCopyStarted(std::uint32_t userTime)
{
    if (m_native == nullptr || m_closed.load())
        return;
    // The other copy's user time is given to the native window before the restore and activation.
    m_native->noteUserTime(userTime);
    // A window that is iconized, minimized or hidden is restored first.
    if (m_shell->iconized || m_native->isMinimized() || !m_native->isVisible())
        restoreFromTray();
    activate(true);
}

void Window::beginModalState()
{
    runOnThread([&] {
        // Modal states nest: two begins and one end leave the window disabled. It is enabled again
        // only when the count returns to 0, and extra ends at 0 are ignored.
        if (++m_shell->modalDepth == 1 && m_native != nullptr)
            m_native->setEnabled(false);
    });
}

void Window::endModalState()
{
    runOnThread([&] {
        if (m_shell->modalDepth > 0 && --m_shell->modalDepth == 0 && m_native != nullptr)
            m_native->setEnabled(true);
    });
}

}  // namespace s::gui::win
