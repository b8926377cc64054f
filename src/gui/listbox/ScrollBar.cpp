/*
 * Implements a skinned scroll bar that scrolls a target through a ScrollInfo. geometry splits the
 * bar into zones from the info's content, view and position: two arrows, the track before and
 * after the thumb, and the thumb itself. The click tracker maps presses, drags and auto-repeats to
 * those zones. Arrows and track halves step the info by lines or pages; dragging the thumb sets a
 * position proportionally. showWhenNeeded alone decides whether the bar shows. A hidden bar has
 * zero thickness, so it takes no room in its box.
 */
#include "gui/listbox/ScrollBar.h"

#include "gui/base/PaintScale.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;
using scrollbar::Axis;

namespace {

int roundedDivision(long long numerator, long long denominator)
{
    // A zero denominator gives 0; otherwise the result rounds half away from zero, so 7/2 gives 4.
    return denominator == 0 ? 0 : static_cast<int>(std::llround(static_cast<double>(numerator) / denominator));
}

}  // namespace

ScrollBar::ScrollBar()
{
    reset();
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::reset()
{
    // Drops any press before the component's state is cleared.
    m_clicks.cancel();
    resetComponent();
    m_drawer.reset();
    m_clicks.reset();
    // A held arrow or track half repeats its action, driven by the two given timers.
    m_clicks.setAutoRepeat(true);
    m_clicks.setRepeatTimers(kRepeatDelayTimer, kRepeatTimer);
    m_axis = Axis::Vertical;
    m_percentLength = 100;
    m_info = nullptr;
    m_target = nullptr;
    m_partner = nullptr;
    m_shown = false;
    m_dragStartPointer = m_dragStartPosition = m_dragStartThumb = 0;
    // Bars start hidden, so the applySize below stores a thickness of 0.
    Component::setVisible(false, false);
    applySize();
}

void ScrollBar::setAxis(Axis axis, int percentLength)
{
    m_axis = axis;
    m_percentLength = percentLength;
    applySize();
}

void ScrollBar::attach(scrollbar::ScrollInfo* info, scrollbar::IScrollTarget* target)
{
    m_info = info;
    m_target = target;
    // The info is told which bar shows it.
    if (info != nullptr)
        info->setBar(this);
}

int ScrollBar::thickness() const
{
    // The value is scaled for geometry; applySize stores the drawer's unscaled thickness.
    return scaled(m_drawer.get().getThickness());
}

void ScrollBar::applySize()
{
    // A hidden bar takes no place across its axis; a negative percent length leaves the length
    // unset.
    const int across = m_shown ? m_drawer.get().getThickness() : 0;
    if (isVertical()) {
        storeFixedWidth(across);
        if (m_percentLength >= 0)
            storePercentHeight(m_percentLength);
    } else {
        storeFixedHeight(across);
        if (m_percentLength >= 0)
            storePercentWidth(m_percentLength);
    }
}

void ScrollBar::showWhenNeeded(bool show, bool changed)
{
    if (show == m_shown) {
        // If the bar stays in the same state, it only repaints when the model changed.
        if (changed)
            redraw();
        return;
    }
    m_shown = show;
    if (!show)
        m_clicks.cancel();
    applySize();
    Component::setVisible(show, false);
    // The parent lays out again, so the list widens or narrows by the bar's thickness.
    relayoutParent();
    // The corner square of the partner comes or goes with this bar.
    if (m_partner != nullptr)
        m_partner->redraw();
}

void ScrollBar::setVisible(bool show, bool recurse)
{
    // Whether a bar shows is its model's decision: a hidden one still takes no place.
    Component::setVisible(show && m_shown, recurse);
}

void ScrollBar::setEnabled(bool enabled)
{
    // Disabling drops any held press, so no repeat continues.
    if (!enabled)
        m_clicks.cancel();
    Component::setEnabled(enabled);
}

void ScrollBar::detachingFromWindow()
{
    m_clicks.cancel();
}

void ScrollBar::setDrawer(drawer::IScrollBarDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void ScrollBar::drawersChanged()
{
    applySize();
    relayoutParent();
    redraw();
}

ScrollBar::Geometry ScrollBar::geometry() const
{
    Geometry g;
    const int length = isVertical() ? getHeight() : getWidth();
    const int across = isVertical() ? getWidth() : getHeight();
    const auto span = [&](int start, int extent) {
        if (extent <= 0)
            return Rect();
        return isVertical() ? Rect::fromSize(0, start, across, extent) : Rect::fromSize(start, 0, extent, across);
    };
    const int thick = thickness();
    int end = length;
    // The square where both bars meet is left at the horizontal bar's end.
    if (!isVertical() && m_partner != nullptr && m_partner->isShown() && length > thick) {
        end = length - thick;
        g.corner = span(end, thick);
    }
    // A bar shorter than its two arrows gives each arrow half of it.
    const int arrow = std::min(thick, std::max(0, end / 2));
    g.zones[kFirstArrow] = span(0, arrow);
    g.zones[kSecondArrow] = span(end - arrow, arrow);
    g.trackStart = arrow;
    // (An odd pixel left between two half-length arrows is no track.)
    g.trackLength = end >= 2 * thick ? end - 2 * arrow : 0;
    const int content = m_info != nullptr ? m_info->getContent() : 0;
    const int view = m_info != nullptr ? m_info->getView() : 0;
    // With no track, or all content in view, there is no thumb and the whole track is one zone.
    if (g.trackLength <= 0 || view >= content) {
        g.zones[kTrackBefore] = span(g.trackStart, g.trackLength);
        return g;
    }
    // The thumb is the view's share of the track. For example, view 200, content 800 and track 68
    // give 17. A thumb at or under the short limit takes the minimum length.
    int thumb = roundedDivision(static_cast<long long>(view) * g.trackLength, content);
    if (thumb <= scaled(kShortThumb))
        thumb = scaled(kMinThumb);
    // A track no longer than the shortest thumb is the thumb's whole way.
    thumb = std::min(thumb, g.trackLength);
    const int range = content - view;
    const int travel = g.trackLength - thumb;
    // For example, travel 51, position 300 and range 600 give 26 (25.5 rounded up), so the thumb
    // starts at 42.
    const int thumbStart = g.trackStart + roundedDivision(static_cast<long long>(travel) * m_info->getPosition(), range);
    g.thumbLength = thumb;
    g.hasThumb = true;
    // At position 0 the zone before the thumb has no extent, so span returns an empty rectangle.
    g.zones[kTrackBefore] = span(g.trackStart, thumbStart - g.trackStart);
    g.zones[kThumb] = span(thumbStart, thumb);
    g.zones[kTrackAfter] = span(thumbStart + thumb, g.trackStart + g.trackLength - thumbStart - thumb);
    return g;
}

int ScrollBar::clickPartAt(Point local) const
{
    if (!contains(local))
        return ClickTracker::kNone;
    const Geometry g = geometry();
    // The first zone that holds the point wins; empty zones hold none.
    for (int zone = 0; zone < kZoneCount; ++zone) {
        if (g.zones[zone].contains(local))
            return zone;
    }
    return ClickTracker::kNone;
}

void ScrollBar::clickPartChanged(int)
{
    redraw();
}

int ScrollBar::hitTest(Point) const
{
    return platform::HTCLIENT;
}

void ScrollBar::scrollBy(int pixels)
{
    if (m_info != nullptr && m_target != nullptr)
        m_info->scrollBy(*m_target, pixels);
    // Repaints even when nothing could scroll.
    redraw();
}

void ScrollBar::act(int zone)
{
    // Without an info and a target, nothing happens, not even a repaint.
    if (m_info == nullptr || m_target == nullptr)
        return;
    switch (zone) {
    case kFirstArrow:
        m_info->lineUp(*m_target);
        break;
    case kSecondArrow:
        m_info->lineDown(*m_target);
        break;
    case kTrackBefore:
        m_info->pageUp(*m_target);
        break;
    case kTrackAfter:
        m_info->pageDown(*m_target);
        break;
    default:
        // The thumb and any other zone have no step action.
        return;
    }
    redraw();
}

void ScrollBar::dragThumb(Point local)
{
    if (m_info == nullptr || m_target == nullptr)
        return;
    const Geometry g = geometry();
    if (!g.hasThumb)
        return;
    // Pointer movement since the press maps to position in proportion range/travel. For example,
    // travel 51 and range 600 turn 17 pixels into 200.
    const int travel = g.trackLength - g.thumbLength;
    const int range = m_info->getMaxPosition();
    const int moved = along(local) - m_dragStartPointer;
    const int thumbStart = m_dragStartThumb + moved;
    int position;
    // A thumb pushed to or past either end of the track snaps to 0 or the maximum position.
    if (thumbStart <= g.trackStart)
        position = 0;
    else if (thumbStart + g.thumbLength >= g.trackStart + g.trackLength)
        position = range;
    else
        position = m_dragStartPosition + roundedDivision(static_cast<long long>(moved) * range, travel);
    // The position is clamped and applied as a difference from the current one.
    scrollBy(std::clamp(position, 0, range) - m_info->getPosition());
}

LResult ScrollBar::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    const Clicks clicks = m_clicks.handle(code, wParam, lParam);
    if (!clicks.taken)
        return Component::handleMessage(code, wParam, lParam);
    const Point local = platform::pointFromLParam(lParam);
    // A press on the thumb records the pointer, the position and the thumb's start, which later
    // drags measure against.
    if (clicks.pressed == kThumb) {
        const Geometry g = geometry();
        m_dragStartPointer = along(local);
        m_dragStartPosition = m_info != nullptr ? m_info->getPosition() : 0;
        m_dragStartThumb = along({g.zones[kThumb].left, g.zones[kThumb].top});
    } else if (clicks.pressed != ClickTracker::kNone) {
        act(clicks.pressed);
    }
    // Only drags of a held thumb move the position.
    if (clicks.dragged && m_clicks.held() == kThumb)
        dragThumb(local);
    // A held arrow or track repeats the action of the zone now under the pointer: paging stops
    // where the thumb has come to the pointer.
    if (clicks.repeated != ClickTracker::kNone && clicks.repeated != kThumb && clicks.under != kThumb)
        act(clicks.under);
    return 0;
}

void ScrollBar::paint(cairo_t* cr)
{
    paintBackground(cr);
    drawer::IScrollBarDrawer& d = m_drawer.get();
    const Geometry g = geometry();
    const bool vertical = isVertical();
    const bool enabled = isEnabled() && m_info != nullptr && m_info->isNeeded();
    using Arrow = drawer::IScrollBarDrawer::Arrow;
    d.paintArrow(cr, g.zones[kFirstArrow], vertical ? Arrow::Up : Arrow::Left, m_clicks.stateOf(kFirstArrow), enabled);
    d.paintArrow(cr, g.zones[kSecondArrow], vertical ? Arrow::Down : Arrow::Right, m_clicks.stateOf(kSecondArrow),
                 enabled);
    // The track halves show pressed while they page.
    for (int zone : {kTrackBefore, kTrackAfter}) {
        const bool paging = m_clicks.stateOf(zone) == MouseState::Pressed;
        // Track halves show only pressed or normal, never hover.
        d.paintTrack(cr, g.zones[zone], vertical, paging ? MouseState::Pressed : MouseState::Normal);
    }
    if (g.hasThumb)
        d.paintThumb(cr, g.zones[kThumb], vertical, m_clicks.stateOf(kThumb));
    // The corner is painted only when geometry reserved it.
    if (!g.corner.isEmpty())
        d.paintCorner(cr, g.corner);
}

ScrollBar* makeScrollBar(int axis, int percentLength)
{
    ScrollBar* bar = thread::take<ScrollBar>();
    // Axis 0 is horizontal; any other value gives a vertical bar.
    bar->setAxis(axis == 0 ? Axis::Horizontal : Axis::Vertical, percentLength);
    return bar;
}

}  // namespace s::gui::win
