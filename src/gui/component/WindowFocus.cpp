// The keyboard inside a window: the focused component, Tab and Shift+Tab, the focus rectangle and
// the way keys go.
#include "gui/component/Window.h"

#include "gui/base/PaintScale.h"

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::Rect;
using platform::WParam;

// Returns true when the focus already is component or has moved to it, and false (focus unchanged)
// when component can't take focus or isn't enrolled in the router. A null component clears the
// focus. The old focus rectangle is repainted before m_focus changes and the new one after,
// because focusRect() reads m_focus.
bool Window::setFocus(IComponent* component)
{
    if (component == m_focus)
        return true;
    if (component != nullptr &&
        (!component->isFocusable() || !m_router.isEnrolled(static_cast<const Component*>(component))))
        return false;
    if (focusShown())
        invalidateRect(focusRect());
    IComponent* previous = m_focus;
    m_focus = component;
    // The old component gets WM_KILLFOCUS only after m_focus already names the new one, so its
    // handler sees the new focus.
    if (previous != nullptr)
        previous->handleMessage(platform::WM_KILLFOCUS, 0, 0);
    // Checked again because a kill-focus handler may call setFocus itself; the component passed in
    // then gets no WM_SETFOCUS.
    if (m_focus != nullptr && m_focus == component)
        m_focus->handleMessage(platform::WM_SETFOCUS, 0, 0);
    if (focusShown())
        invalidateRect(focusRect());
    return true;
}

// The Tab order is the forEachComponent order, keeping only visible, focusable components, and it
// wraps. With four of them, forward from index 3 gives (3+1)%4 = 0, and backward from 0 gives
// (0+4-1)%4 = 3. If the focus is not in the list, forward starts at the first and backward at the
// last. Returns false when nothing can take the focus.
bool Window::moveFocus(bool forward)
{
    std::vector<IComponent*> order;
    forEachComponent([&](IComponent& c) {
        if (c.isVisible() && c.isFocusable())
            order.push_back(&c);
    });
    if (order.empty())
        return false;
    auto at = std::find(order.begin(), order.end(), m_focus);
    std::size_t next = 0;
    if (at == order.end())
        next = forward ? 0 : order.size() - 1;
    else if (forward)
        next = (static_cast<std::size_t>(at - order.begin()) + 1) % order.size();
    else
        next = (static_cast<std::size_t>(at - order.begin()) + order.size() - 1) % order.size();
    return setFocus(order[next]);
}

// Clears the focus without WM_KILLFOCUS and only repaints the old rectangle; any other component
// is ignored.
void Window::dropFocusOf(const IComponent* component)
{
    if (component == nullptr || component != m_focus)
        return;
    if (focusShown())
        invalidateRect(focusRect());
    m_focus = nullptr;
}

Rect Window::focusRect() const
{
    if (m_focus == nullptr)
        return {};
    const Rect r = static_cast<const Component*>(m_focus)->windowRect();
    // The rectangle sits 2 pixels inside the component on each side, scaled by m_scale.
    const int inset = scalePixels(2, m_scale);
    return {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
}

bool Window::focusShown() const
{
    // The focus rectangle is drawn only when cues are on and the window is active, and only for a
    // visible focus that doesn't draw its own.
    return m_focusCues && m_focus != nullptr && m_focus->isVisible() && !m_focus->showsOwnFocus() &&
           m_native != nullptr && m_native->isActive();
}

void Window::setFocusCues(bool on)
{
    if (on == m_focusCues)
        return;
    m_focusCues = on;
    // Invalidating the current focus's rectangle either way makes it appear or disappear.
    invalidateRect(focusRect());
}

// Returns true when the key is used. With a popup open, the focused component goes first and then
// Escape. Tab and Shift+Tab without Ctrl or Alt move the focus, and without a popup the focused
// component never sees Tab. The context-menu keys come next, and then the key listeners.
bool Window::routeKey(unsigned code, WParam wParam, LParam lParam)
{
    using namespace platform;
    // An open popup's focused content (a menu) has the keys first; Escape closes the popup.
    const bool focusFirst = m_popupOpen;
    if (focusFirst && m_focus != nullptr && m_focus->takeKey(code, wParam, lParam))
        return true;
    if (m_popupOpen && code == WM_KEYDOWN && static_cast<int>(wParam) == VK_ESCAPE) {
        closePopup();
        return true;
    }
    if (code == WM_KEYDOWN && static_cast<int>(wParam) == VK_TAB && m_native != nullptr &&
        !m_native->display().isKeyDown(VK_CONTROL) && !m_native->display().isKeyDown(VK_MENU)) {
        moveFocus(!m_native->display().isKeyDown(VK_SHIFT));
        setFocusCues(true);
        return true;
    }
    if (!focusFirst && m_focus != nullptr && m_focus->takeKey(code, wParam, lParam))
        return true;
    // Shift+F10 arrives as WM_SYSKEYDOWN. If no menu opens, the key falls through to the
    // listeners.
    if ((code == WM_KEYDOWN && static_cast<int>(wParam) == VK_APPS) ||
        (code == WM_SYSKEYDOWN && static_cast<int>(wParam) == VK_F10 && m_native != nullptr &&
         m_native->display().isKeyDown(VK_SHIFT))) {
        if (openContextMenuByKey())
            return true;
    }
    if (code == WM_KEYDOWN) {
        notifyKey(static_cast<int>(wParam));
        // Enter is the window's: the desktop does nothing more with it.
        return static_cast<int>(wParam) == VK_RETURN;
    }
    return false;
}

}  // namespace s::gui::win
