// A window's native messages: what its components take, and for the rest the listener families,
// command and wheel routing, the context menu, sizing, closing and the private messages.
#include "gui/base/PaintScale.h"
#include "gui/component/ComponentRouter.h"
#include "gui/component/IPopupMenu.h"
#include "gui/component/Painting.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/IFrameHook.h"
#include "gui/component/Window.h"
#include "gui/component/WindowRequests.h"
#include "gui/win/MessageBox.h"

#include <cairo.h>

#include <algorithm>
#include <string>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::NativeWindow;
using platform::Point;
using platform::Rect;
using platform::WParam;

// Each native message is first offered to the pointer handling and the private messages, which set
// the result and end it there when they take it; the rest go through the switch below, and
// anything not returned there ends in the frame's default handling.
LResult Window::windowProc(NativeWindow& window, unsigned code, WParam wParam, LParam lParam)
{
    using namespace platform;
    LResult result = 0;
    if (dispatchPointer(window, code, wParam, lParam, &result) || dispatchPrivate(code, wParam, lParam, &result))
        return result;
    switch (code) {
    case WM_PAINT: {
        // The paint is clipped to the union of the invalid rectangles. It is drawn in this order:
        // the window's own frame, its children, the docked status bar over them, and the focus
        // rectangle last so nothing covers it. When beginPaint gives no surface, only endPaint
        // runs.
        PaintInfo info = window.beginPaint();
        if (info.surface != nullptr) {
            cairo_t* cr = cairo_create(info.surface);
            setPaintScale(cr, m_scale);
            for (const Rect& r : info.rects)
                cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
            cairo_clip(cr);
            paint(cr);
            paintChildren(cr, *this);
            if (m_statusBar != nullptr)
                paintComponent(cr, *m_statusBar);
            if (focusShown())
                m_drawer.get().paintFocus(cr, focusRect());
            cairo_destroy(cr);
        }
        window.endPaint(info);
        return 0;
    }
    // Answering 1 marks the background as erased, so the default handling never clears it;
    // WM_PAINT draws every pixel itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST: {
        // Points outside the client area get the default answer. Inside it, a component under the
        // point makes it HTCLIENT, so that component gets the pointer messages. Otherwise a resize
        // border wins, and then the frame's own answer (a caption, for one).
        const Point p = window.screenToClient(pointFromLParam(lParam));
        if (!Rect::fromSize(0, 0, getWidth(), getHeight()).contains(p))
            return window.defaultProc(code, wParam, lParam);
        if (m_router.hitTest(p) != nullptr)
            return HTCLIENT;
        if (const int border = borderAt(p); border != HTNOWHERE)
            return border;
        return hitTestFrame(p);
    }
    case WM_SETCURSOR: {
        Cursor cursor = Cursor::Arrow;
        // The low word of lParam is the hit code; only over the client area may a component choose
        // the cursor, at the pointer's current place.
        if (signedLoWord(static_cast<std::uintptr_t>(lParam)) == HTCLIENT &&
            m_router.cursorFor(window.screenToClient(window.display().cursorPos()), &cursor)) {
            window.setCursor(cursor);
            return 1;
        }
        // The border cursors come with the default handling; the pointer is not held for them.
        if (window.defaultProc(code, wParam, lParam) == 0)
            window.setCursor(Cursor::Arrow);
        return 1;
    }
    case WM_INITMENU:
        // Opening a menu counts as a click activation, so the activation listeners and the hook
        // hear it as if the window were clicked.
        window.send(WM_ACTIVATE, static_cast<WParam>(WA_CLICKACTIVE), 0);
        break;
    case WM_ACTIVATE:
        tellHook(code, wParam, lParam);
        notify(loWord(wParam) == WA_INACTIVE ? WindowEvent::Deactivated : WindowEvent::Activated);
        break;
    case WM_SYSCOMMAND:
    case WM_ENDSESSION:
        if (offerToHook(code, wParam, lParam, &result))
            return result;
        break;
    case WM_CLOSE:
        closeRequested(window);
        return 0;
    case WM_WINDOWPOSCHANGING:
        notify(WindowEvent::PositionChanging);
        break;
    case WM_WINDOWPOSCHANGED: {
        // The flags are read before the default handling runs. frameBoundsChanged is called first,
        // so m_frameBounds is current; desktopResized runs only when the size changed during a
        // window-manager drag.
        const unsigned flags = reinterpret_cast<const WindowPos*>(lParam)->flags;
        if (frameBoundsChanged() && m_resize.desktop)
            desktopResized();
        // The default handling sends WM_MOVE and WM_SIZE (and with it the size listeners).
        window.defaultProc(code, wParam, lParam);
        if (!(flags & SWP_NOMOVE))
            notify(WindowEvent::Moved);
        tellHook(code, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        window.defaultProc(code, wParam, lParam);
        tellHook(code, wParam, lParam);
        if (static_cast<int>(wParam) == SIZE_RESTORED)
            notify(WindowEvent::Restored);
        notify(WindowEvent::SizeState);
        return 0;
    case WM_CAPTURECHANGED:
        m_router.nativeCaptureChanged();
        // Losing the pointer ends the window's own border drag. A drag the window manager carries
        // out is kept, because that drag holds the pointer itself.
        if (m_resize.hit != 0 && !m_resize.desktop)
            m_resize = {};
        // Another program (or window) took the pointer from an open popup.
        closePopup();
        // Only a capture taken by captureMouse is reported, with the pointer's screen position at
        // the moment it ended.
        if (m_ownCapture) {
            m_ownCapture = false;
            notifyCaptureEnd(window.display().cursorPos());
        }
        break;
    case WM_CANCELMODE:
        closePopup();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Keys that routeKey leaves (not Tab, not taken by the focused component or the key
        // listeners) go on to the default handling, so system keys such as Alt combinations still
        // work.
        if (routeKey(code, wParam, lParam))
            return 0;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle shows only while the window has the keyboard, and the focused
        // component hears that the keyboard came or went (a text field's caret).
        if (m_focusCues && m_focus != nullptr)
            invalidateRect(focusRect());
        if (m_focus != nullptr)
            m_focus->handleMessage(code, 0, 0);
        break;
    case WM_TEXTINPUT:
        if (m_focus != nullptr)
            m_focus->takeKey(code, wParam, lParam);
        return 0;
    case WM_CLIPBOARDTEXT:
        clipboardTextArrived(wParam, lParam);
        return 0;
    case WM_COMMAND:
        if (routeCommand(wParam))
            return 0;
        if (offerToHook(code, wParam, lParam, &result))
            return result;
        break;
    case WM_TIMER:
        if (m_router.dispatchTimer(wParam))
            return 0;
        // Component timers are tried first. Only ids in the listener band, from kListenerTimerBase
        // to kListenerTimerBase plus kMaxListenerTimerId, reach the timer listeners, shifted back
        // to the id given to startTimer; other ids fall through.
        if (wParam >= static_cast<WParam>(kListenerTimerBase) &&
            wParam <= static_cast<WParam>(kListenerTimerBase) + kMaxListenerTimerId &&
            notifyTimer(static_cast<int>(wParam) - kListenerTimerBase))
            return 0;
        break;
    case WM_HOTKEY:
        // Only the low 16 bits of wParam are passed on as the hot-key id.
        notifyHotKey(static_cast<int>(wParam & 0xFFFF));
        break;
    case WM_MOUSEWHEEL:
        routeWheel(wParam, lParam);
        return 0;
    case WM_SIZING:
        // Answering 1 tells the window system that the rectangle was adjusted in place.
        sizing(static_cast<int>(wParam), reinterpret_cast<Rect*>(lParam));
        return 1;
    case WM_DESTROY:
        frameDestroyed();
        break;
    case msg::kComponentMessage:
        // wParam carries the target component and lParam the message record; the router decides
        // what happens to a component it no longer knows.
        return m_router.deliver(reinterpret_cast<Component*>(wParam), *reinterpret_cast<const ComponentMessage*>(lParam));
    case msg::kRedrawComponent:
        // A redraw request may arrive after its component has left the window, so it is honoured
        // only while the router still has the component enrolled.
        if (auto* component = reinterpret_cast<Component*>(wParam); m_router.isEnrolled(component))
            component->redraw();
        return 0;
    case msg::kDefaultClose:
        // This runs the plain close, skipping closeRequested and so the hook and the close
        // listeners.
        return window.defaultProc(WM_CLOSE, 0, 0);
    case msg::kAttachChild:
        // Attaching posted from another thread ends here, on the window's thread.
        add(reinterpret_cast<IComponent*>(wParam));
        return 0;
    default:
        if (offerToHook(code, wParam, lParam, &result))
            return result;
        break;
    }
    return window.defaultProc(code, wParam, lParam);
}

bool Window::dispatchPointer(NativeWindow& window, unsigned code, WParam wParam, LParam lParam, LResult* result)
{
    using namespace platform;
    *result = 0;
    // ownDrag is fixed from the state before the reset below. It holds only while the window runs
    // its own border drag, holds the native capture, and no component holds the pointer.
    const bool ownDrag = m_resize.hit != 0 && !m_resize.desktop && window.hasCapture() && m_router.capturedBy() == nullptr;
    // The window manager's resize ended with the button's release, which it kept.
    if (m_resize.desktop && !window.display().isKeyDown(VK_LBUTTON))
        m_resize = {};
    switch (code) {
    case WM_MOUSEMOVE:
        if (ownDrag) {
            followResize(window.clientToScreen(pointFromLParam(lParam)));
            return true;
        }
        if (m_router.dispatchPointer(code, wParam, lParam))
            return true;
        notify(WindowEvent::MouseMove);
        return false;
    case WM_NCMOUSEMOVE:
        notify(WindowEvent::MouseMove);
        return false;
    case WM_LBUTTONDOWN: {
        if (pressOutsidePopup(lParam))
            return true;
        setFocusCues(false);
        // The target is read before the press is dispatched: the component holding the pointer,
        // else the last one under it. It takes the focus only when the router took the press and
        // the component is still enrolled and focusable.
        Component* target = m_router.capturedBy() != nullptr ? m_router.capturedBy() : m_router.lastHit();
        if (m_router.dispatchPointer(code, wParam, lParam)) {
            if (target != nullptr && m_router.isEnrolled(target) && target->isFocusable())
                setFocus(target);
            return true;
        }
        // A press on the window itself (none of its components took it) activates it by click,
        // also when it is active already.
        window.send(WM_ACTIVATE, static_cast<WParam>(WA_CLICKACTIVE), 0);
        notify(WindowEvent::LeftButtonDown);
        return false;
    }
    case WM_NCLBUTTONDOWN:
        setFocusCues(false);
        // wParam is the hit code of the non-client press. A border hit starts a resize and
        // consumes the press.
        if (startResize(static_cast<int>(wParam), pointFromLParam(lParam)))
            return true;
        notify(WindowEvent::LeftButtonDown);
        return false;
    case WM_LBUTTONUP:
        if (ownDrag) {
            endResize(window.clientToScreen(pointFromLParam(lParam)));
            notify(WindowEvent::LeftButtonUp);
            return true;
        }
        if (m_router.dispatchPointer(code, wParam, lParam))
            return true;
        notify(WindowEvent::LeftButtonUp);
        return false;
    case WM_NCLBUTTONUP:
        notify(WindowEvent::LeftButtonUp);
        return false;
    case WM_LBUTTONDBLCLK:
        if (pressOutsidePopup(lParam) || m_router.dispatchPointer(code, wParam, lParam))
            return true;
        notify(WindowEvent::DoubleClick);
        // With the default on, returning false lets the default handling act too, for example
        // maximising on a caption double click.
        return !m_doubleClickDefault;
    case WM_NCLBUTTONDBLCLK:
        notify(WindowEvent::DoubleClick);
        return !m_doubleClickDefault;
    case WM_MBUTTONDOWN:
        if (pressOutsidePopup(lParam) || m_router.dispatchPointer(code, wParam, lParam))
            return true;
        notify(WindowEvent::MiddleButton);
        tellHook(code, wParam, lParam);
        return false;
    case WM_NCMBUTTONDOWN:
        notify(WindowEvent::MiddleButton);
        tellHook(code, wParam, lParam);
        return false;
    case WM_RBUTTONDOWN:
        if (pressOutsidePopup(lParam) || m_router.dispatchPointer(code, wParam, lParam))
            return true;
        notify(WindowEvent::RightButtonDown);
        // The window's context menu opens at the press, turned into screen coordinates, only when
        // a menu is set and no component took the press.
        if (m_contextMenu != nullptr) {
            notify(WindowEvent::ContextMenu);
            showContextMenuAt(window.clientToScreen(pointFromLParam(lParam)));
        }
        return false;
    case WM_RBUTTONUP:
        if (m_router.dispatchPointer(code, wParam, lParam))
            return true;
        notify(WindowEvent::RightButtonUp);
        return false;
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // These double clicks only close a popup or reach components, and no listener hears them.
        return pressOutsidePopup(lParam) || m_router.dispatchPointer(code, wParam, lParam);
    case WM_MBUTTONUP:
        return m_router.dispatchPointer(code, wParam, lParam);
    default:
        return false;
    }
}

bool Window::routeCommand(WParam wParam)
{
    // A wParam with any bit above the low 16 (for example 0x10005) is never matched against the
    // menus, so it falls through to the frame hook.
    if (wParam > 0xFFFF)
        return false;
    const auto id = static_cast<std::int32_t>(platform::loWord(wParam));
    // The menu bar is asked before the context menu, so when both own an id, the bar's handler
    // runs.
    for (ICommandMenu* menu : {m_menuBar, static_cast<ICommandMenu*>(m_contextMenu)}) {
        if (menu != nullptr && menu->ownsCommand(id)) {
            menu->dispatchCommand(id);
            return true;
        }
    }
    return false;
}

bool Window::routeWheel(WParam wParam, LParam lParam)
{
    const Point screen = platform::pointFromLParam(lParam);
    const int delta = platform::signedHiWord(wParam);
    // The component holding the pointer hears the turn first, as it hears every pointer message
    // (an open menu's panel, wherever over its popups the pointer is).
    if (Component* holder = m_router.capturedBy(); holder != nullptr && holder->takeWheel(screen, delta))
        return true;
    // The status bar is docked over the children, so it is asked before them, and only when it is
    // a visible container under the point.
    if (m_statusBar != nullptr && m_statusBar->isContainer() && m_statusBar->isVisible() &&
        m_statusBar->containsScreenPoint(screen.x, screen.y) && m_statusBar->takeWheel(screen, delta))
        return true;
    if (offerWheelToChildren(*this, screen, delta))
        return true;
    // Nothing took it: the wheel listeners, else the turn is dropped.
    if (!hasListeners(WindowEvent::Wheel))
        return false;
    // The listeners get lines rather than the raw delta. With 3 scroll lines, a delta of -120
    // gives -3 and a delta of +240 gives +3; the sign is all that is kept.
    const int lines = wheelScrollLines();
    notifyWheel(delta < 0 ? -lines : lines);
    return true;
}

void Window::sizing(int sizingEdge, Rect* rect)
{
    if (m_native == nullptr || rect == nullptr)
        return;
    using namespace platform;
    // The height is first capped to the work area's height. For a work area 1000 high and a rect
    // from 100 to 1300 dragged by its top, the top becomes 1300 - 1000 = 300; dragged by a bottom
    // edge, the bottom becomes 1100.
    const int limit = m_native->display().workArea(*rect).height();
    if (rect->height() > limit) {
        if (sizingEdge == WMSZ_BOTTOM || sizingEdge == WMSZ_BOTTOMLEFT || sizingEdge == WMSZ_BOTTOMRIGHT)
            rect->bottom = rect->top + limit;
        else
            rect->top = rect->bottom - limit;
    }
    // The sizing listeners may change the rectangle. The minimum sizes are applied after them, so
    // the minimum holds whatever they do.
    notifySizing(sizingEdge, rect);
    // The minimum is capped at kMaxSide, so a larger content minimum can never force a frame
    // beyond 8192 pixels.
    const int minWidth = std::min(getMinWidth(), kMaxSide);
    if (m_enforceMinWidth && rect->width() < minWidth) {
        // The edge being dragged is the one moved to reach the minimum; the opposite edge stays
        // where it is.
        if (sizingEdge == WMSZ_LEFT || sizingEdge == WMSZ_TOPLEFT || sizingEdge == WMSZ_BOTTOMLEFT)
            rect->left = rect->right - minWidth;
        else
            rect->right = rect->left + minWidth;
    }
    const int minHeight = std::min(getMinHeight(), kMaxSide);
    if (m_enforceMinHeight && rect->height() < minHeight) {
        if (sizingEdge == WMSZ_TOP || sizingEdge == WMSZ_TOPLEFT || sizingEdge == WMSZ_TOPRIGHT)
            rect->top = rect->bottom - minHeight;
        else
            rect->bottom = rect->top + minHeight;
    }
}

void Window::setMenuBar(ICommandMenu* bar)
{
    // Capturing by reference is sound here only because runOnThread returns after the work has
    // run.
    runOnThread([&] { m_menuBar = bar; });
}

void Window::setContextMenu(IPopupMenu* menu, bool owned)
{
    runOnThread([&] {
        // A previously owned menu is given back, unless the same menu is set again. Ownership is
        // recorded only for a non-null menu.
        if (m_ownsContextMenu && m_contextMenu != nullptr && m_contextMenu != menu)
            m_contextMenu->recycle();
        m_contextMenu = menu;
        m_ownsContextMenu = owned && menu != nullptr;
    });
}

void Window::showContextMenuAt(Point screen)
{
    if (m_contextMenu != nullptr)
        m_contextMenu->showBelow(screen.x, screen.y, this);
}

bool Window::openContextMenuByKey()
{
    // An lParam of -1 marks a keyboard-opened menu. A nonzero answer means the focused component
    // showed its own menu, and the window's menu is then not shown.
    if (m_focus != nullptr && m_focus->handleMessage(platform::WM_CONTEXTMENU, 0, -1) != 0)
        return true;
    if (m_contextMenu == nullptr || m_native == nullptr)
        return false;
    notify(WindowEvent::ContextMenu);
    // Under the focused component, else at the pointer when it is over the window, else at the
    // window's top-left corner.
    Point at{getX(), getY()};
    const Point pointer = m_native->display().cursorPos();
    // The focused component's bottom-left corner is used first. The pointer position is used only
    // when no component is focused and the pointer lies inside the frame.
    if (m_focus != nullptr)
        at = {m_focus->getScreenX(), m_focus->getScreenY() + m_focus->getHeight()};
    else if (m_native->bounds().contains(pointer))
        at = pointer;
    showContextMenuAt(at);
    return true;
}

}  // namespace s::gui::win
