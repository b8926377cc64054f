// A window's frame as a whole: showing and hiding, placement on the monitors, minimising and
// maximising, activation, closing and the modal state.
#include "gui/component/IFrameHook.h"
#include "gui/component/ScreenPlacement.h"
#include "gui/component/Window.h"

#include <algorithm>

namespace s::gui::win {

using platform::Rect;
using platform::WParam;

// Runs on the window's thread and does nothing without a native window or when it is already in
// the requested state. SW_SHOWNA shows the window without activating it. The whole client area is
// then invalidated and update() paints it before any activation.
void Window::show(bool visible, bool activate)
{
    runOnThread([&] {
        if (m_native == nullptr || m_native->isVisible() == visible)
            return;
        if (!visible) {
            m_native->show(platform::SW_HIDE);
            return;
        }
        m_native->show(activate ? platform::SW_SHOW : platform::SW_SHOWNA);
        invalidateRect(Rect::fromSize(0, 0, getWidth(), getHeight()));
        m_native->update();
        if (activate)
            this->activate(true);
    });
}

// The second argument is ignored, so setVisible never activates.
void Window::setVisible(bool visible, bool)
{
    show(visible, false);
}

bool Window::isOnScreen() const
{
    // Without a native window it counts as on screen.
    if (m_native == nullptr)
        return true;
    return isOnMonitor(m_native->bounds(), m_native->display().monitors());
}

void Window::centreOnScreen()
{
    runOnThread([&] { fitIntoWorkArea(true); });
}

// Example: a 300x200 frame whose minimum width of 400 is enforced needs 400x200, and fittedInto
// then bounds that by the work area the display gives for the frame. setFrameBounds runs only when
// the result differs from the current frame.
void Window::fitIntoWorkArea(bool centre)
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        const Rect frame = m_native->bounds();
        // At least as large as its content needs (a stored or default size from another language
        // or scale may be smaller), then no larger than the work area.
        const Rect needed =
            Rect::fromSize(frame.left, frame.top, m_enforceMinWidth ? std::max(frame.width(), getMinWidth()) : frame.width(),
                           m_enforceMinHeight ? std::max(frame.height(), getMinHeight()) : frame.height());
        const Rect fitted = fittedInto(needed, m_native->display().workArea(frame), centre);
        if (fitted != frame)
            setFrameBounds(fitted);
    });
}

void Window::moveOntoScreen()
{
    runOnThread([&] {
        // A maximized window stays where it is.
        if (m_native == nullptr || m_native->isMaximized())
            return;
        const Rect frame = m_native->bounds();
        const platform::Point at = movedOnto(frame, m_native->display().monitorArea(frame));
        // Only the position changes; the size is kept.
        if (at.x != frame.left || at.y != frame.top)
            setFrameBounds(Rect::fromSize(at.x, at.y, frame.width(), frame.height()));
    });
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
    // Reads through runOnThread like the other getters and gives 0 without a native window.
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

void Window::setEasyDrag(bool on)
{
    runOnThread([&] { m_easyDrag = on; });
}

void Window::activate(bool on)
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        if (!on) {
            // Deactivation sends WM_ACTIVATE with WA_INACTIVE to this window itself.
            m_native->send(platform::WM_ACTIVATE, static_cast<WParam>(platform::WA_INACTIVE), 0);
            return;
        }
        // The window manager raises and focuses the window it is asked to activate: no keep-on-top
        // round trip is needed to come forward.
        m_native->activate();
    });
}

void Window::close()
{
    const platform::WindowId id = getWindowId();
    // Without a window id nothing happens; otherwise WM_CLOSE goes through closeRequested.
    if (id != 0)
        platform::sendMessage(id, platform::WM_CLOSE, 0, 0);
}

bool Window::askToClose()
{
    // Reset first so that a veto from an earlier request doesn't carry over. Close listeners may
    // set it while notify runs.
    m_closeCancelled = false;
    notify(WindowEvent::Close);
    return !m_closeCancelled;
}

void Window::closeRequested(platform::NativeWindow& window)
{
    platform::LResult result = 0;
    // The frame hook gets WM_CLOSE first; if it handles it, no listener is asked. Only an
    // unhandled, uncancelled close reaches defaultProc.
    if (!offerToHook(platform::WM_CLOSE, 0, 0, &result) && askToClose())
        window.defaultProc(platform::WM_CLOSE, 0, 0);
}

bool Window::offerToHook(unsigned code, WParam wParam, platform::LParam lParam, platform::LResult* result)
{
    // False without a hook; result is written only by the hook.
    return m_frameHook != nullptr && m_frameHook->frameMessage(code, wParam, lParam, result);
}

void Window::tellHook(unsigned code, WParam wParam, platform::LParam lParam)
{
    // For messages whose hook answer doesn't matter; the result is dropped.
    platform::LResult heard = 0;
    offerToHook(code, wParam, lParam, &heard);
}

void Window::setFrameHook(IFrameHook* hook)
{
    runOnThread([&] { m_frameHook = hook; });
}

void Window::beginModalState()
{
    runOnThread([&] {
        // Nested begin and end pairs: only the first begin disables the native window and only the
        // last end enables it. Begin, begin, end leaves the depth at 1 and the window disabled; an
        // end at depth 0 is ignored.
        if (++m_modalDepth == 1 && m_native != nullptr)
            m_native->setEnabled(false);
    });
}

void Window::endModalState()
{
    runOnThread([&] {
        if (m_modalDepth > 0 && --m_modalDepth == 0 && m_native != nullptr)
            m_native->setEnabled(true);
    });
}

}  // namespace s::gui::win
