/*
 * Implements the state and rules every component shares, on top of the window's ComponentRouter.
 * Each geometry setter funnels into applyGeometry. It clamps the values, then either defers them
 * while layout is suspended or repaints the old and new places in the window. Size queries combine
 * a fixed size, a percentage of the parent and the content sizes. setParent attaches a component
 * to its container's window and detaches it on a null parent, on a change of parent or on
 * destruction. Attaching enrols the component with the router and takes the skin's drawers.
 * Capture, timers and cross-thread sends then go through the router and the window.
 */
#include "gui/component/Component.h"

#include "gui/component/ComponentRouter.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/base/PaintScale.h"
#include "gui/drawer/Skinner.h"

#include <cairo.h>

#include <algorithm>
#include <limits>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

// Cuts a 64-bit size to [0, kMaxExtent]: -5 gives 0 and 1<<30 gives 16777216.
int clampExtent(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, Component::kMaxExtent));
}

// Symmetric version for positions and origins, so negative values down to -kMaxExtent survive.
int clampCoordinate(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, -Component::kMaxExtent, Component::kMaxExtent));
}

// Align 1 centres and 2 puts the item at the end; anything else, or no spare room, gives 0. With a
// leftover of 7, centring gives 3 because the division truncates.
int alignOffset(int align, int leftover)
{
    if (leftover <= 0)
        return 0;
    if (align == 1)
        return leftover / 2;
    if (align == 2)
        return leftover;
    return 0;
}

// Leaving the window makes the router forget this component, so no focus, capture, hit or timer
// entry outlives it.
Component::~Component()
{
    if (m_window != nullptr)
        detachView();
}

int Component::onEvent(base::IObject*, int)
{
    return 0;
}

// Only a top-level component, one with no window or that is its own window, uses its own position
// plus origin. Any other adds its window-relative left to the window's screen position.
int Component::getScreenX() const
{
    const Rect r = windowRect();
    if (m_window == nullptr || m_window == this)
        return m_originX + m_x;
    return m_window->getScreenX() + r.left;
}

int Component::getScreenY() const
{
    const Rect r = windowRect();
    if (m_window == nullptr || m_window == this)
        return m_originY + m_y;
    return m_window->getScreenY() + r.top;
}

// The test includes the right and bottom edges (left + width), unlike contains, which excludes
// them; with left 0 and width 10, x = 10 still counts.
bool Component::containsScreenPoint(int x, int y) const
{
    if (!isVisible())
        return false;
    const int left = getScreenX();
    const int top = getScreenY();
    return x >= left && x <= left + m_width && y >= top && y <= top + m_height;
}

void Component::setPosition(int x, int y)
{
    applyGeometry(x, y, m_width, m_height, m_originX, m_originY);
}

void Component::setSize(int width, int height)
{
    applyGeometry(m_x, m_y, width, height, m_originX, m_originY);
}

void Component::setBounds(int x, int y, int width, int height)
{
    applyGeometry(x, y, width, height, m_originX, m_originY);
}

void Component::setOrigin(int originX, int originY)
{
    applyGeometry(m_x, m_y, m_width, m_height, originX, originY);
}

void Component::moveOrigin(int dx, int dy)
{
    // The sum is formed in 64 bits so that a large dx cannot overflow int before clampCoordinate
    // cuts it.
    applyGeometry(m_x, m_y, m_width, m_height, std::int64_t{m_originX} + dx, std::int64_t{m_originY} + dy);
}

// While layout is suspended only the values are stored and the pending flag is set; resumeLayout
// later replays them through setBounds. Otherwise the new rectangle becomes m_shownRect and
// geometryApplied compares it with the previous one.
void Component::applyGeometry(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                              std::int64_t originX, std::int64_t originY)
{
    m_x = clampCoordinate(x);
    m_y = clampCoordinate(y);
    m_width = clampExtent(width);
    m_height = clampExtent(height);
    m_originX = clampCoordinate(originX);
    m_originY = clampCoordinate(originY);
    if (m_layoutSuspended) {
        m_geometryPending = true;
        return;
    }
    const Rect before = m_shownRect;
    m_shownRect = rectInParent();
    geometryApplied(before);
}

void Component::setPercentWidth(int percent)
{
    storePercentWidth(percent);
    // relayoutParent does nothing while the component has no parent or no window, so the rule
    // takes effect at the next layout.
    relayoutParent();
}

void Component::setPercentHeight(int percent)
{
    storePercentHeight(percent);
    relayoutParent();
}

void Component::setFixedWidth(int pixels)
{
    storeFixedWidth(pixels);
    relayoutParent();
}

void Component::setFixedHeight(int pixels)
{
    storeFixedHeight(pixels);
    relayoutParent();
}

// before and m_shownRect are in parent coordinates; dx/dy is the parent chain's offset in the
// window. Example: parent at (100,50), child moved from (10,10) to (20,10): now.left 120 minus 20
// gives dx 100, so the old area (110,60) and the new one (120,60) are invalidated.
void Component::geometryApplied(const Rect& before)
{
    if (m_window == nullptr || !m_visible || before == m_shownRect)
        return;
    // Both rectangles in the window's coordinates: the parent's offset plus each.
    const Rect now = windowRect();
    const int dx = now.left - m_shownRect.left;
    const int dy = now.top - m_shownRect.top;
    m_window->invalidateRect(before.offset(dx, dy));
    m_window->invalidateRect(now);
}

// A fixed size, scaled to the display, is both minimum and preference; a percentage never changes
// the minimum.
int Component::getMinWidth() const
{
    return m_fixedWidth >= 0 ? fixedWidthPixels() : m_contentMinWidth;
}

int Component::getMinHeight() const
{
    return m_fixedHeight >= 0 ? fixedHeightPixels() : m_contentMinHeight;
}

// Order: fixed size, then a percentage of the parent's inner width taken in 64 bits (300 at 40%
// gives 120), then the larger of the content minimum and content preference.
int Component::getPreferredWidth() const
{
    if (m_fixedWidth >= 0)
        return fixedWidthPixels();
    if (m_percentWidth >= 0)
        return clampExtent(static_cast<std::int64_t>(parentInnerWidth()) * m_percentWidth / 100);
    return std::max(m_contentMinWidth, m_contentPrefWidth);
}

int Component::getPreferredHeight() const
{
    if (m_fixedHeight >= 0)
        return fixedHeightPixels();
    if (m_percentHeight >= 0)
        return clampExtent(static_cast<std::int64_t>(parentInnerHeight()) * m_percentHeight / 100);
    return std::max(m_contentMinHeight, m_contentPrefHeight);
}

void Component::setContentSizes(int minWidth, int minHeight, int prefWidth, int prefHeight)
{
    m_contentMinWidth = clampExtent(minWidth);
    m_contentMinHeight = clampExtent(minHeight);
    m_contentPrefWidth = clampExtent(prefWidth);
    m_contentPrefHeight = clampExtent(prefHeight);
}

// A negative value means none (-1); the cap is kMaxExtent, not 100, so percentages above 100 are
// kept. Setting one rule always clears the other rule of that dimension.
void Component::storePercentWidth(int percent)
{
    m_percentWidth = percent >= 0 ? std::min(percent, kMaxExtent) : -1;
    m_fixedWidth = -1;
}

void Component::storePercentHeight(int percent)
{
    m_percentHeight = percent >= 0 ? std::min(percent, kMaxExtent) : -1;
    m_fixedHeight = -1;
}

void Component::storeFixedWidth(int pixels)
{
    m_fixedWidth = pixels >= 0 ? std::min(pixels, kMaxExtent) : -1;
    m_percentWidth = -1;
}

void Component::storeFixedHeight(int pixels)
{
    m_fixedHeight = pixels >= 0 ? std::min(pixels, kMaxExtent) : -1;
    m_percentHeight = -1;
}

// Each dimension takes the offered size capped at the preferred one, but the minimum wins last.
// With min 80 and pref 200, an offer of 50 gives 80 and an offer of 500 gives 200. A percentage
// preference below the content minimum still yields the minimum.
void Component::resizeWithin(int width, int height)
{
    const auto within = [](int offered, int minimum, int preferred) {
        const int size = std::min(offered, preferred);
        return size < minimum ? minimum : size;
    };
    setSize(within(width, getMinWidth(), getPreferredWidth()), within(height, getMinHeight(), getPreferredHeight()));
}

// Showing recurses only on request, but hiding always reaches every descendant, because each
// hidden child hides its own children in turn.
void Component::setVisible(bool show, bool recurse)
{
    if (m_visible == show)
        return;
    if (show) {
        m_visible = true;
        if (recurse) {
            for (IComponent* child : getChildren())
                child->setVisible(true, true);
        }
        redraw();
        // A container asks its parent for two layout passes, a leaf for one.
        relayoutParent(isContainer() ? 2 : 1);
        return;
    }
    // The area is invalidated before m_visible drops: afterwards the setX below reaches
    // geometryApplied, which returns early for a hidden component and repaints nothing.
    if (m_window != nullptr)
        m_window->invalidateRect(windowRect());
    m_visible = false;
    if (hasMouseCapture())
        releaseMouse();
    setX(kHiddenX);
    for (IComponent* child : getChildren())
        child->setVisible(false, false);
}

void Component::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // A disabled component keeps no pointer capture; enabling does not take it back.
    if (!enabled && hasMouseCapture())
        releaseMouse();
    redraw();
}

void Component::centreInParent()
{
    centreHorizontally();
    centreVertically();
}

void Component::centreHorizontally()
{
    // A component wider than its parent's inner width goes to 0, not to a negative position; odd
    // leftovers truncate.
    const int leftover = parentInnerWidth() - m_width;
    setX(leftover > 0 ? leftover / 2 : 0);
}

void Component::centreVertically()
{
    const int leftover = parentInnerHeight() - m_height;
    setY(leftover > 0 ? leftover / 2 : 0);
}

void Component::setTransparent(bool redrawNow)
{
    m_transparent = true;
    if (redrawNow)
        redraw();
}

void Component::setBackgroundSystem(bool redrawNow)
{
    m_background = system_colour::kButtonFace;
    m_transparent = false;
    if (redrawNow)
        redraw();
}

void Component::setBackgroundLight(bool redrawNow)
{
    const Colour c = system_colour::kInactiveCaptionText;
    // Each channel moves halfway toward 255 with integer division: 100 becomes 255 - 155/2 = 178.
    const auto light = [](int channel) { return 255 - (255 - channel) / 2; };
    setBackgroundColor(light(red(c)), light(green(c)), light(blue(c)), redrawNow);
}

void Component::setBackgroundColor(int r, int g, int b, bool redrawNow)
{
    m_background = rgb(r, g, b);
    m_transparent = false;
    if (redrawNow)
        redraw();
}

// Re-parenting to the same container keeps the view. A different container detaches first, and
// attachment happens only when the new container already has a window and this component has none.
void Component::setParent(IComponent* container)
{
    if (container == nullptr) {
        if (m_window != nullptr)
            detachView();
        m_parent = nullptr;
        return;
    }
    if (m_parent != container && m_window != nullptr)
        detachView();
    m_parent = container;
    Window* window = container->getWindow();
    if (window != nullptr && m_window == nullptr)
        attachView(window);
}

// Order matters: the id allows cross-thread sends and enrolment enables the router services.
// m_shownRect is recorded before the first geometry change compares against it. The drawers are
// taken before the attachedToWindow hook and the first redraw.
void Component::attachView(Window* window)
{
    m_window = window;
    m_windowId = window->getWindowId();
    window->router().enrol(this);
    m_shownRect = rectInParent();
    if (takeDrawers(windowSkin()))
        drawersChanged();
    attachedToWindow();
    redraw();
}

// The hook runs while still attached, and the area is invalidated before the router forgets the
// component. Forgetting drops its focus, capture and timers; only then are the window and its id
// cleared.
void Component::detachView()
{
    if (m_window == nullptr)
        return;
    detachingFromWindow();
    if (m_visible)
        m_window->invalidateRect(windowRect());
    m_window->router().forget(this);
    m_window = nullptr;
    m_windowId = 0;
    // A skin may go while the component is out of its window: the defaults from now on.
    if (takeDrawers(nullptr))
        drawersChanged();
}

void Component::skinChanged()
{
    if (takeDrawers(windowSkin()))
        drawersChanged();
}

// isVisible implies a window, so m_window is usable here. The requested rectangle is moved into
// window coordinates and cut to the component's own rectangle.
void Component::redrawRect(int x, int y, int width, int height)
{
    if (!isVisible())
        return;
    const Rect r = windowRect();
    m_window->invalidateRect(Rect::fromSize(r.left + x, r.top + y, width, height).intersect(r));
}

const std::vector<IComponent*>& Component::getChildren() const
{
    // Leaf components share one empty static list, so the returned reference stays valid.
    static const std::vector<IComponent*> none;
    return none;
}

// The window offsets are written even when no buffer exists and null is returned.
cairo_surface_t* Component::getPaintBuffer(int* outX, int* outY) const
{
    const Rect r = windowRect();
    if (outX != nullptr)
        *outX = r.left;
    if (outY != nullptr)
        *outY = r.top;
    if (m_window == nullptr || m_window->getNativeWindow() == nullptr)
        return nullptr;
    return m_window->getNativeWindow()->backBuffer();
}

void Component::suspendLayout()
{
    m_layoutSuspended = true;
    for (IComponent* child : getChildren())
        child->suspendLayout();
}

// The flag is cleared before the replay, so setBounds really applies rather than marking the
// geometry pending again. The parent settles before its children.
void Component::resumeLayout()
{
    m_layoutSuspended = false;
    if (m_geometryPending) {
        m_geometryPending = false;
        setBounds(m_x, m_y, m_width, m_height);
    }
    for (IComponent* child : getChildren())
        child->resumeLayout();
}

int Component::hitTest(Point) const
{
    return platform::HTCLIENT;
}

LResult Component::handleMessage(unsigned code, WParam wParam, LParam)
{
    switch (code) {
    case msg::kDestroyView:
        // Only the component's place in the window goes; its parent keeps it, and attaching it
        // to that parent again gives the place back.
        detachView();
        return 0;
    case msg::kAttachChild:
        // wParam carries the child pointer; a non-container ignores it, as does a null one.
        if (IComponent* child = reinterpret_cast<IComponent*>(wParam); child != nullptr && isContainer())
            add(child);
        return 0;
    default:
        return 0;
    }
}

void Component::paint(cairo_t* cr)
{
    paintBackground(cr);
}

drawer::ISkin* Component::windowSkin() const
{
    if (m_window == nullptr || m_window->getSkinner() == nullptr)
        return nullptr;
    return m_window->getSkinner()->getCurrentSkin();
}

lang::Localizer* Component::windowLocalizer() const
{
    return m_window != nullptr ? m_window->getLocalizer() : nullptr;
}

void Component::paintBackground(cairo_t* cr) const
{
    if (m_transparent)
        return;
    setSourceColour(cr, m_background);
    cairo_rectangle(cr, 0, 0, m_width, m_height);
    cairo_fill(cr);
}

namespace {

// Whether the calling thread is that of the window (any thread for none).
bool isThreadOfWindow(platform::WindowId id)
{
    // A window id counts as the caller's when the calling thread's current display finds it; id 0
    // means detached, so any thread qualifies.
    platform::Display* display = platform::currentDisplay();
    return id == 0 || (display != nullptr && display->findWindow(id) != nullptr);
}

}  // namespace

bool Component::onWindowThread() const
{
    return isThreadOfWindow(m_windowId.load());
}

LResult Component::sendMessage(unsigned code, WParam wParam, LParam lParam)
{
    // The id is loaded once so that the thread check and the send refer to the same window. The
    // message lives on the caller's stack, which holds because the caller waits for the send.
    const platform::WindowId id = m_windowId.load();
    if (isThreadOfWindow(id))
        return handleMessage(code, wParam, lParam);
    ComponentMessage message{code, wParam, lParam};
    return platform::sendMessage(id, msg::kComponentMessage, reinterpret_cast<WParam>(this),
                                 reinterpret_cast<LParam>(&message));
}

double Component::scale() const
{
    return m_window != nullptr ? m_window->scale() : 1.0;
}

int Component::scaled(int pixels) const
{
    // The 96-DPI length is scaled and cut to the coordinate range.
    return clampCoordinate(scalePixels(pixels, scale()));
}

// The walk adds each level's position plus origin up to, but excluding, the window. A child at
// (5,5) in a container at (20,10) with origin (0,-3) lands at (25,12).
Rect Component::windowRect() const
{
    int x = 0;
    int y = 0;
    for (const IComponent* c = this; c != nullptr && c != m_window; c = c->getParent()) {
        x += c->getX() + c->getOriginX();
        y += c->getY() + c->getOriginY();
    }
    return Rect::fromSize(x, y, m_width, m_height);
}

int Component::parentInnerWidth() const
{
    return m_parent != nullptr ? m_parent->getInnerWidth() : 0;
}

int Component::parentInnerHeight() const
{
    return m_parent != nullptr ? m_parent->getInnerHeight() : 0;
}

void Component::relayoutParent(int times)
{
    if (m_parent == nullptr || m_window == nullptr)
        return;
    for (int i = 0; i < times; ++i)
        m_parent->relayout();
}

bool Component::hasMouseCapture() const
{
    return m_window != nullptr && m_window->router().capturedBy() == this;
}

void Component::captureMouse()
{
    if (m_window != nullptr)
        m_window->router().capture(this);
}

void Component::releaseMouse()
{
    if (m_window != nullptr)
        m_window->router().release(this);
}

void Component::holdPointer(bool hold)
{
    if (hold)
        captureMouse();
    else
        releaseMouse();
}

bool Component::setTimer(std::uintptr_t id, int periodMs)
{
    return m_window != nullptr && m_window->router().setTimer(this, id, periodMs);
}

void Component::killTimer(std::uintptr_t id)
{
    if (m_window != nullptr)
        m_window->router().killTimer(this, id);
}

// Removal from the parent's list uses false, then setParent(nullptr) detaches. The fields are then
// reset directly, without any repaint or relayout.
void Component::resetComponent()
{
    if (m_parent != nullptr)
        m_parent->remove(this, false);
    setParent(nullptr);
    m_x = m_y = m_originX = m_originY = m_width = m_height = 0;
    m_contentMinWidth = m_contentMinHeight = m_contentPrefWidth = m_contentPrefHeight = 0;
    m_percentWidth = m_percentHeight = m_fixedWidth = m_fixedHeight = -1;
    m_background = system_colour::kButtonFace;
    m_transparent = true;
    m_visible = true;
    m_enabled = true;
    m_layoutSuspended = false;
    m_geometryPending = false;
    m_attaching = false;
    m_shownRect = {};
}

}  // namespace s::gui::win
