// An application window's behaviours: its object and the settings it applies and writes back,
// showing and hiding in order, the geometry kept, iconizing and restoring, activation, keep on
// top, the middle click, closing, the second copy of the program and the end of the session.
#include "app/win/AppFrame.h"

#include "app/IAppBase.h"
#include "app/win/FrameState.h"
#include "gui/component/IconPixels.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "lang/TextIds.h"

namespace s::app::win {

using platform::LParam;
using platform::LResult;
using platform::NativeWindow;
using platform::Rect;
using platform::WParam;

// The window comes from the thread's window pool, with a fresh FrameState. Registering this object
// as the frame hook is what routes the window's messages to frameMessage.
AppFrame::AppFrame() : m_window(thread::take<gui::win::Window>()), m_state(std::make_unique<FrameState>())
{
    m_window->setFrameHook(this);
}

AppFrame::~AppFrame()
{
    m_window->recycle();
}

// *result is zeroed first, so every handled case answers 0 except the second-copy message.
// Returning true ends the window's own handling; WM_ENDSESSION returns false after its work, and
// the system and command cases return what their handlers decide.
bool AppFrame::frameMessage(unsigned code, WParam wParam, LParam lParam, LResult* result)
{
    using namespace platform;
    *result = 0;
    switch (code) {
    case WM_ACTIVATE:
        noteActivation(wParam);
        return true;
    case WM_SIZE:
        sizeChanged(static_cast<int>(wParam));
        return true;
    case WM_WINDOWPOSCHANGED:
        // moved runs only when the size or place changed. A z-order-only change carries both
        // NOSIZE and NOMOVE and is skipped.
        if ((reinterpret_cast<const WindowPos*>(lParam)->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
            moved();
        return true;
    case WM_MBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        middleClicked();
        return true;
    case WM_SETTEXT:
        // The tray icon shows the window's title, so a new text is passed on while the icon is
        // shown.
        if (m_state->trayIconShown)
            updateTray();
        return true;
    case WM_DESTROY:
        // A frame that goes while shown (its display went away) keeps its place as a hide would.
        saveGeometry();
        // The hot-key names are cleared without unregistering each one, so a later
        // unregisterAllHotKeys finds nothing to release.
        dropTrayIcons();
        m_state->hotKeyNames.clear();
        return true;
    case WM_SYSCOMMAND:
        return systemCommand(wParam);
    case WM_ENDSESSION:
        sessionEnding(wParam, lParam);
        return false;
    case WM_CLOSE:
        closeRequested();
        return true;
    case gui::msg::kSecondCopy:
        // The one number another copy passes: the time of the user's action that started it.
        secondCopyStarted(static_cast<std::uint32_t>(wParam));
        *result = 1;
        return true;
    case WM_COMMAND:
        return trayCommand(wParam);
    case gui::msg::kTrayIcon:
        trayMessage(wParam, lParam);
        return true;
    default:
        return false;
    }
}

// The display's clock, or 0 without a native window. noteActivation and the tray click compare its
// values against a grace time in milliseconds.
std::int64_t AppFrame::now() const
{
    NativeWindow* native = m_window->getNativeWindow();
    return native != nullptr ? native->display().now() : 0;
}

// Before a native window exists, the toolkit's own position and size stand in for the native
// bounds.
Rect AppFrame::frameRect() const
{
    NativeWindow* native = m_window->getNativeWindow();
    return native != nullptr ? native->bounds()
                             : Rect::fromSize(m_window->getX(), m_window->getY(), m_window->getWidth(), m_window->getHeight());
}

// m_appWindow is set first, and a null object only detaches. The setters at the end also write
// their values back to the object, so values just read are stored again unchanged.
void AppFrame::attach(IAppWindow* appWindow, bool withVersion)
{
    gui::win::Window& window = *m_window;
    window.runOnThread([&] {
        m_appWindow = appWindow;
        if (appWindow == nullptr)
            return;
        NativeWindow* native = window.getNativeWindow();
        IAppBase* application = appWindow->getApplication();
        m_state->icons.clear();
        if (application != nullptr) {
            // Only the icons the application provides are kept, in order 16, 32, 64. If only 32
            // and 64 exist, the small icon is 32 and the large one is 64; with only 16, both are
            // 16.
            for (const image::Image* image : {application->getIcon16(), application->getIcon32(), application->getIcon64()}) {
                if (image != nullptr)
                    m_state->icons.push_back(gui::win::iconOf(*image));
            }
        }
        if (native != nullptr && !m_state->icons.empty()) {
            native->setIcon(false, m_state->icons.front());
            native->setIcon(true, m_state->icons.size() > 1 ? m_state->icons[1] : m_state->icons.front());
        }
        window.bindLocalizer(appWindow->getLocalizer());
        window.setTitleTextId(appWindow->getTextBase());
        // -1 means no version text in the title.
        window.setVersionTextId(withVersion ? appWindow->getTextBase() + lang::text::kVersionOffset : -1);
        if (appWindow->hasSkinner())
            window.setSkinner(appWindow->getSkinner());
        setEasyDrag(appWindow->getEasyDrag());
        setKeepOnTop(appWindow->getKeepOnTop());
        setMiddleClickAction(appWindow->getMiddleClickAction());
        // A stored size no screen can hold (a damaged store) is forgotten with the place: the
        // window starts at its default size, centred.
        if (native != nullptr) {
            // For example, a stored width of 5, or of 5000 on a 3840-wide virtual screen, fails
            // isWidthValid, and X, Y, Width and Height are all removed.
            const Rect screen = native->display().virtualScreen();
            if ((appWindow->hasWidth() && !appWindow->isWidthValid(screen.width())) ||
                (appWindow->hasHeight() && !appWindow->isHeightValid(screen.height())))
                appWindow->forgetGeometry();
        }
        // A stored size is the frame's pixels; the default is the program's, at the display's scale.
        const bool storedSize = appWindow->hasWidth() || appWindow->hasHeight();
        if (appWindow->hasPosition()) {
            window.setFrameBounds(Rect::fromSize(appWindow->getX(), appWindow->getY(), appWindow->getWidth(),
                                                 appWindow->getHeight()));
            if (native != nullptr && !window.isOnScreen())
                window.centreOnScreen();
        } else if (storedSize) {
            // Without a stored place, the current top-left corner is kept and only the stored
            // frame size is applied.
            const Rect now = frameRect();
            window.setFrameBounds(Rect::fromSize(now.left, now.top, appWindow->getWidth(), appWindow->getHeight()));
        } else {
            window.setSize(appWindow->getWidth(), appWindow->getHeight());
        }
        // Seeds the normal bounds, so a maximize before any move still has a restored rectangle to
        // store.
        m_state->normalBounds = frameRect();
    });
}

void AppFrame::show(bool visible, bool activate)
{
    gui::win::Window& window = *m_window;
    window.runOnThread([&] {
        NativeWindow* native = window.getNativeWindow();
        if (native == nullptr)
            return;
        if (!visible) {
            // A window that is already hidden saves nothing, so its stored geometry stays as it
            // was when it was hidden.
            if (!native->isVisible())
                return;
            saveGeometry();
            window.show(false, false);
            return;
        }
        // The only shown window that passes is an iconized one asked to activate, such as one left
        // minimised in the taskbar without a tray.
        if (native->isVisible() && !(activate && m_state->iconized))
            return;
        // From the tray straight to the window, without a minimise on the way.
        if (activate && m_state->showInTaskbar && m_state->iconized) {
            restoreFromTray();
            return;
        }
        // A stored maximize is applied only to a window not maximized yet. Otherwise the window is
        // fitted to the work area and centred when it has no stored place or lies off every
        // monitor.
        if (!native->isMaximized() && m_appWindow != nullptr) {
            if (m_appWindow->getMaximized()) {
                window.maximize();
            } else {
                // A default or stored size and place may come from another scale or a larger
                // screen: the window is shown whole inside the work area of its monitor.
                window.fitIntoWorkArea(!m_appWindow->hasPosition() || !window.isOnScreen());
            }
        }
        window.show(true, activate);
        // Marks the window active at once, without waiting for its WM_ACTIVATE.
        if (activate)
            noteActivation(platform::WA_ACTIVE);
    });
}

// Only a visible window writes anything. A maximized one writes only the flag and keeps the place
// and size from sizeChanged; a minimised one writes nothing. Each value is written only when it is
// absent or differs, so an unchanged frame leaves the store untouched.
void AppFrame::saveGeometry()
{
    m_window->runOnThread([&] {
        NativeWindow* native = m_window->getNativeWindow();
        if (m_appWindow == nullptr || native == nullptr || !native->isVisible())
            return;
        if (native->isMaximized()) {
            if (!m_appWindow->getMaximized())
                m_appWindow->setMaximized(true);
            return;
        }
        if (native->isMinimized())
            return;
        if (m_appWindow->getMaximized())
            m_appWindow->setMaximized(false);
        const Rect r = native->bounds();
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

// kind is the WM_SIZE code. On maximize or minimize, the kept normal bounds are stored as the
// place and size, so the next session opens at the rectangle from before. Minimizing clears the
// maximized flag, even for a maximized window. Only a restore that follows a maximize re-lays the
// window out and saves its current bounds; a restore from a minimize does neither.
void AppFrame::sizeChanged(int kind)
{
    if (m_appWindow == nullptr)
        return;
    const Rect& normal = m_state->normalBounds;
    if (kind == platform::SIZE_MAXIMIZED) {
        m_state->wasMaximized = true;
        m_window->doLayout();
        m_appWindow->setMaximized(true);
        m_appWindow->setBounds(normal.left, normal.top, normal.width(), normal.height());
    } else if (kind == platform::SIZE_MINIMIZED) {
        m_state->wasMaximized = false;
        m_appWindow->setMaximized(false);
        m_appWindow->setBounds(normal.left, normal.top, normal.width(), normal.height());
    } else if (kind == platform::SIZE_RESTORED && m_state->wasMaximized) {
        m_state->wasMaximized = false;
        m_window->doLayout();
        saveGeometry();
    }
}

// Only a normal frame updates the normal bounds, so a maximized or minimised window's bounds never
// replace them.
void AppFrame::moved()
{
    NativeWindow* native = m_window->getNativeWindow();
    if (native != nullptr && !native->isMaximized() && !native->isMinimized())
        m_state->normalBounds = native->bounds();
}

// The state and the object are updated even without a native window, so a later attach or query
// sees the value.
void AppFrame::setKeepOnTop(bool on)
{
    m_window->runOnThread([&] {
        if (NativeWindow* native = m_window->getNativeWindow())
            native->setKeepOnTop(on);
        m_state->keepOnTop = on;
        if (m_appWindow != nullptr)
            m_appWindow->setKeepOnTop(on);
    });
}

bool AppFrame::isKeepOnTop() const
{
    return m_state->keepOnTop;
}

void AppFrame::setEasyDrag(bool on)
{
    m_window->runOnThread([&] {
        m_window->setEasyDrag(on);
        if (m_appWindow != nullptr)
            m_appWindow->setEasyDrag(on);
    });
}

// middleClicked reads only the frame's copy; the object's copy is what a later session starts
// with.
void AppFrame::setMiddleClickAction(MiddleClickAction action)
{
    m_window->runOnThread([&] {
        m_state->middleClick = action;
        if (m_appWindow != nullptr)
            m_appWindow->setMiddleClickAction(action);
    });
}

MiddleClickAction AppFrame::getMiddleClickAction() const
{
    return m_state->middleClick;
}

void AppFrame::middleClicked()
{
    // Any action other than Close and Iconize does nothing.
    if (m_state->middleClick == MiddleClickAction::Close)
        m_window->close();
    else if (m_state->middleClick == MiddleClickAction::Iconize)
        iconizeToTray();
}

void AppFrame::activate()
{
    m_window->runOnThread([&] {
        // Without a native window, the active state is left as it was.
        if (m_window->getNativeWindow() == nullptr)
            return;
        m_window->activate(true);
        noteActivation(platform::WA_ACTIVE);
    });
}

void AppFrame::noteActivation(WParam state)
{
    // A time is taken only on the change from active to inactive, so repeated inactive messages
    // keep the first time. For example, a deactivation at 1000 and a tray click at 1100 are 100 ms
    // apart, within the 150 ms grace, so the click iconizes.
    if (static_cast<int>(platform::loWord(state)) == platform::WA_INACTIVE) {
        if (m_state->active)
            m_state->lastDeactivation = now();
        m_state->active = false;
    } else {
        m_state->active = true;
        m_state->lastDeactivation.reset();
    }
}

void AppFrame::iconizeToTray()
{
    m_window->runOnThread([&] {
        // Iconizing twice does nothing. The window is minimised before the tray is asked, and the
        // icon is created here when it is missing, so hasTrayHost is checked only after
        // showTrayIcon.
        if (m_state->iconized || m_window->getNativeWindow() == nullptr)
            return;
        m_window->minimize();
        m_state->iconized = true;
        if (!m_state->trayIconShown)
            showTrayIcon(true);
        if (hasTrayHost())
            hideIntoTray();
        else
            m_state->iconizedInTaskbar = true;
    });
}

void AppFrame::hideIntoTray()
{
    // The flag is cleared before hiding. show(false) then saves nothing, because the frame is
    // already minimised.
    m_state->iconizedInTaskbar = false;
    show(false, false);
}

void AppFrame::restoreFromTray()
{
    m_window->runOnThread([&] {
        NativeWindow* native = m_window->getNativeWindow();
        if (native == nullptr)
            return;
        if (native->isMaximized() && m_appWindow != nullptr)
            m_appWindow->setMaximized(false);
        // Both flags are cleared before SW_RESTORE, so messages raised by the restore see a window
        // that is no longer iconized.
        const bool wasIconized = m_state->iconized;
        m_state->iconized = false;
        m_state->iconizedInTaskbar = false;
        // Back as it was before: maximized again when it was maximized.
        native->show(platform::SW_RESTORE);
        // Only a window that was iconized is repainted whole, activated, and loses its tray icon.
        // showTrayIcon(false) also leaves the icon while keepTrayIcon is set.
        if (wasIconized) {
            m_window->invalidateRect(Rect::fromSize(0, 0, m_window->getWidth(), m_window->getHeight()));
            activate();
            if (!m_state->alwaysShowTrayIcon)
                showTrayIcon(false);
        }
    });
}

bool AppFrame::isIconizedToTray() const
{
    return m_state->iconized;
}

void AppFrame::setShowInTaskbar(bool on)
{
    m_window->runOnThread([&] {
        // Besides the native setting, this decides whether show() restores an iconized window from
        // the tray.
        m_state->showInTaskbar = on;
        if (NativeWindow* native = m_window->getNativeWindow())
            native->setShowInTaskbar(on);
    });
}

void AppFrame::setCloseToTray(bool on)
{
    m_window->runOnThread([&] { m_state->closeToTray = on; });
}

bool AppFrame::systemCommand(WParam command)
{
    // The desktop's close of a window that closes to the tray.
    if ((command & 0xFFF0) != platform::SC_CLOSE || !m_state->closeToTray || m_state->iconized)
        return false;
    iconizeToTray();
    return true;
}

bool AppFrame::isClosed() const
{
    // Atomic, so other threads may poll it while the window's thread closes.
    return m_closed.load();
}

void AppFrame::notifyClosedTo(platform::WindowId window)
{
    // 0 means that no window gets a notice.
    m_window->runOnThread([&] { m_state->closedNotice = window; });
}

void AppFrame::closeRequested()
{
    // A second close, or one the close listeners refuse, does nothing.
    if (m_closed.load() || !m_window->askToClose())
        return;
    show(false, false);
    if (m_state->trayIconShown) {
        // keepTrayIcon is cleared first; otherwise showTrayIcon(false) would keep the icon.
        m_state->keepTrayIcon = false;
        showTrayIcon(false);
    }
    // The frame stays until the window goes back to its pool.
    m_closed = true;
    // m_closed is set before the post, so the woken thread already sees isClosed() as true.
    if (m_state->closedNotice != 0)
        platform::postMessage(m_state->closedNotice, platform::WM_NULL);
}

void AppFrame::sessionEnding(WParam ending, LParam flags)
{
    NativeWindow* native = m_window->getNativeWindow();
    // Only a session that really ends, with no flags, is handled, and only once for a window that
    // is still open.
    if (ending == 0 || flags != 0 || m_closed.load() || native == nullptr)
        return;
    // WM_CLOSE is sent, not posted, so closeRequested hides the window and saves its geometry
    // before the settings are saved.
    native->send(platform::WM_CLOSE, 0, 0);
    if (m_appWindow != nullptr && m_appWindow->getApplication() != nullptr)
        m_appWindow->getApplication()->saveSettings();
}

void AppFrame::secondCopyStarted(std::uint32_t userTime)
{
    NativeWindow* native = m_window->getNativeWindow();
    if (native == nullptr || m_closed.load())
        return;
    // The user's time from the other copy is given to the window manager before the restore and
    // activation that follow.
    native->noteUserTime(userTime);
    // A window that is iconized, minimised or hidden is restored first; a visible one is only
    // brought forward.
    if (m_state->iconized || native->isMinimized() || !native->isVisible())
        restoreFromTray();
    activate();
}

}  // namespace s::app::win
