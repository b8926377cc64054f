/*
 * A container component that places its children through an assigned layout manager, or else
 * through layout::arrange with its own kind, alignment, spacing and wrap. It reports minimum and
 * preferred sizes from the content sizes that layout leaves, plus its margins. A fixed size beats
 * a percentage of the parent's inner size, which beats the content. Changing sizes, children or
 * attachment lays the box out and asks the parent to follow. It also reports clicks, wheel turns
 * and painting to listeners, and reset returns a pooled box to its defaults.
 */
#include "gui/component/Box.h"

#include "gui/component/ComponentRouter.h"
#include "gui/component/LayoutManagers.h"
#include "gui/component/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::WParam;

namespace {

// parentInner × percent / 100, rounded half away from zero.
int roundedShare(int parentInner, int percent)
{
    // Example: inner size 333 at 50 percent is 166.5, which rounds to 167.
    return clampExtent(std::llround(static_cast<double>(parentInner) * percent / 100.0));
}

}  // namespace

int Box::getInnerWidth() const
{
    // Inner sizes never go below 0, even when the margins exceed the box.
    return std::max(0, getWidth() - horizontalMargins());
}

void Box::setInnerWidth(int width)
{
    setWidth(width + horizontalMargins());
}

int Box::getInnerHeight() const
{
    return std::max(0, getHeight() - verticalMargins());
}

void Box::setInnerHeight(int height)
{
    setHeight(height + verticalMargins());
}

int Box::getMinWidth() const
{
    // Precedence is no minimum, then a fixed width, then content minimum plus margins raised to
    // the scaled floor. Example: content 100, margins 8 and floor 120 at scale 1 give 120.
    if (m_noMinWidth)
        return 0;
    if (getFixedWidth() >= 0)
        return fixedWidthPixels();
    // Summed in 64 bits so that adding the margins cannot overflow int before clampExtent.
    int minimum = clampExtent(static_cast<std::int64_t>(getContentMinWidth()) + horizontalMargins());
    if (m_minWidthFloor >= 0)
        minimum = std::max(minimum, scaled(m_minWidthFloor));
    return minimum;
}

int Box::getMinHeight() const
{
    if (m_noMinHeight)
        return 0;
    if (getFixedHeight() >= 0)
        return fixedHeightPixels();
    // Height has no floor, unlike width.
    return clampExtent(static_cast<std::int64_t>(getContentMinHeight()) + verticalMargins());
}

int Box::getInnerMinWidth() const
{
    return std::max(0, getMinWidth() - horizontalMargins());
}

int Box::getInnerMinHeight() const
{
    return std::max(0, getMinHeight() - verticalMargins());
}

int Box::getPreferredWidth() const
{
    // Fixed width first, then a percentage of the parent's inner width, then the larger of content
    // minimum and preferred plus margins.
    if (getFixedWidth() >= 0)
        return fixedWidthPixels();
    if (getPercentWidth() >= 0)
        return roundedShare(parentInnerWidth(), getPercentWidth());
    return clampExtent(static_cast<std::int64_t>(std::max(getContentMinWidth(), getContentPrefWidth())) +
                       horizontalMargins());
}

int Box::getPreferredHeight() const
{
    if (getFixedHeight() >= 0)
        return fixedHeightPixels();
    if (getPercentHeight() >= 0)
        return roundedShare(parentInnerHeight(), getPercentHeight());
    return clampExtent(static_cast<std::int64_t>(std::max(getContentMinHeight(), getContentPrefHeight())) +
                       verticalMargins());
}

int Box::getInnerPreferredWidth() const
{
    return std::max(0, getPreferredWidth() - horizontalMargins());
}

int Box::getInnerPreferredHeight() const
{
    return std::max(0, getPreferredHeight() - verticalMargins());
}

void Box::resizeWithin(int width, int height)
{
    // First pass: resize, then lay out so the content sizes match the new width.
    Component::resizeWithin(width, height);
    doLayout();
    // Laid out at a new width, the content may need another height (rows or lines that wrap):
    // the box takes it at once, so that its parent sums the heights the boxes have at this width.
    const int laidOutWidth = getWidth();
    const int laidOutHeight = getHeight();
    Component::resizeWithin(width, height);
    // Lays out a second time only when the size really changed, so a stable box lays out once.
    if (getWidth() != laidOutWidth || getHeight() != laidOutHeight)
        doLayout();
}

void Box::setVisible(bool show, bool recurse)
{
    if (m_noShowHide)
        return;
    if (!show)
        m_clicks.cancel();
    Component::setVisible(show, recurse);
}

void Box::doLayout()
{
    // Skipped while attaching. One nested call may run, but a third level returns at once, which
    // ends layout recursion.
    if (isAttaching() || m_layoutDepth > 1)
        return;
    ++m_layoutDepth;
    // Cleared first, so a box without children reports zero content. A custom manager must set the
    // sizes itself, or they stay zero.
    setContentSizes(0, 0, 0, 0);
    if (!m_children.empty()) {
        if (m_layoutManager != nullptr) {
            m_layoutManager->layout(*this);
        } else {
            const layout::ContentSizes sizes =
                layout::arrange(*this, {m_layoutKind, m_hAlign, m_vAlign, scaled(m_hSpacing), scaled(m_vSpacing), m_wrap,
                                 m_fillersLast});
            setContentSizes(sizes.minWidth, sizes.minHeight, sizes.prefWidth, sizes.prefHeight);
        }
    }
    // Fired after every layout, even with no children.
    m_laidOutListeners.fire(this, kLaidOut);
    --m_layoutDepth;
}

ILayoutManager* Box::getLayoutManager() const
{
    // Callers get a shared flow manager when none is set, though doLayout itself then uses
    // layout::arrange with the box's kind.
    return m_layoutManager != nullptr ? m_layoutManager : &layout::FlowH::shared();
}

void Box::setFullSize()
{
    // Only stores the percentages; no layout or parent relayout follows.
    storePercentWidth(100);
    storePercentHeight(100);
}

void Box::layOutIfAttached()
{
    if (m_window != nullptr)
        doLayout();
}

void Box::setPercentWidth(int percent, bool relayoutParent)
{
    storePercentWidth(percent);
    // Lays out only with a window; the parent is asked with 2 for a flowing box and 1 otherwise.
    layOutIfAttached();
    if (relayoutParent)
        Component::relayoutParent(m_layoutKind == layout::kFlow ? 2 : 1);
}

void Box::setPercentHeight(int percent, bool relayoutParent)
{
    storePercentHeight(percent);
    layOutIfAttached();
    if (relayoutParent)
        Component::relayoutParent(m_layoutKind == layout::kFlow ? 2 : 1);
}

void Box::setFixedWidth(int pixels, bool relayoutParent)
{
    storeFixedWidth(pixels);
    layOutIfAttached();
    if (relayoutParent)
        Component::relayoutParent(m_layoutKind == layout::kFlow ? 2 : 1);
}

void Box::setFixedHeight(int pixels, bool relayoutParent)
{
    storeFixedHeight(pixels);
    layOutIfAttached();
    if (relayoutParent)
        Component::relayoutParent(m_layoutKind == layout::kFlow ? 2 : 1);
}

void Box::setMargins(int left, int right, int top, int bottom)
{
    // Negative margins become 0. Children are given their origins again, but no layout runs here.
    m_marginLeft = std::max(0, left);
    m_marginRight = std::max(0, right);
    m_marginTop = std::max(0, top);
    m_marginBottom = std::max(0, bottom);
    for (IComponent* child : m_children)
        giveOrigin(*child);
}

void Box::childAdded(IComponent&)
{
    doLayout();
    Component::relayoutParent(m_layoutKind == layout::kFlow ? 2 : 1);
}

void Box::childrenAttached()
{
    doLayout();
    Component::relayoutParent(m_layoutKind == layout::kFlow ? 2 : 1);
}

void Box::geometryApplied(const platform::Rect& before)
{
    Component::geometryApplied(before);
    m_geometryListeners.fire(this, kGeometryChanged);
}

void Box::setBackgroundDrawer(drawer::IBackgroundDrawer* drawer, bool owned)
{
    if (m_backgroundDrawer.choose(drawer, owned))
        redraw();
}

void Box::showOnlyChild(int index)
{
    // The others are hidden before the chosen one is shown; an index that matches no position
    // hides every child.
    for (int i = 0; i < getChildCount(); ++i) {
        if (i != index)
            m_children[static_cast<std::size_t>(i)]->setVisible(false, true);
    }
    if (IComponent* child = getChild(index))
        child->setVisible(true, true);
}

void Box::showOnlyChildParked(int index)
{
    showOnlyChild(index);
    for (int i = 0; i < getChildCount(); ++i) {
        IComponent* child = m_children[static_cast<std::size_t>(i)];
        // Besides being hidden, the other children are moved to y 3000, while the shown one sits
        // at the origin.
        if (i == index)
            child->setPosition(0, 0);
        else
            child->setPosition(0, 3000);
    }
}

void Box::setHoverColor(int r, int g, int b)
{
    m_hoverColor = rgb(r, g, b);
    m_hoverColorSet = true;
}

void Box::addClickListener(events::IEventListener* l)
{
    m_clickListeners.add(l);
    // A box with a click listener stops being hit-transparent, so pointer messages reach it
    // instead of passing to what lies beneath.
    m_hitTransparent = false;
}

void Box::reverseChildren()
{
    std::reverse(m_children.begin(), m_children.end());
}

int Box::hitTest(Point) const
{
    return m_hitTransparent ? platform::HTTRANSPARENT : platform::HTCLIENT;
}

int Box::clickPartAt(Point local) const
{
    Point inChild;
    // Returns 0 only for a point inside the box that hits no child, so a press on a child never
    // counts as the box's click.
    return contains(local) && findHit(*this, local, &inChild) == nullptr ? 0 : ClickTracker::kNone;
}

LResult Box::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    // Messages the tracker takes stop here. Listeners hear kClicked only when the tracker reports
    // pressed as 0 and a listener exists.
    if (const Clicks clicks = m_clicks.handle(code, wParam, lParam); clicks.taken) {
        if (clicks.pressed == 0 && !m_clickListeners.empty())
            m_clickListeners.fire(this, kClicked);
        return 0;
    }
    return Container::handleMessage(code, wParam, lParam);
}

bool Box::takeWheel(Point screen, int delta)
{
    // Children get the wheel first; false without listeners lets the caller offer it elsewhere.
    if (offerWheelToChildren(*this, screen, delta))
        return true;
    if (m_wheelListeners.empty())
        return false;
    const int lines = m_window != nullptr ? m_window->wheelScrollLines() : 3;
    // Only the sign of delta counts: with 3 lines, delta 120 gives 3 and -120 gives -3, which
    // listeners read from m_wheelLines.
    m_wheelLines = delta > 0 ? lines : -lines;
    m_wheelListeners.fire(this, kWheelTurned);
    return true;
}

void Box::paint(cairo_t* cr)
{
    // Reset on each paint, so a listener must suppress the default every time.
    m_suppressDefault = false;
    if (!m_paintListeners.empty()) {
        m_paintContext = cr;
        // Saved and restored so that a listener's source, clip or transform changes do not leak
        // into the default painting.
        cairo_save(cr);
        m_paintListeners.fire(this, kPainting);
        cairo_restore(cr);
        m_paintContext = nullptr;
    }
    if (m_suppressDefault)
        return;
    // The hover colour replaces the background while hovered; the background drawer then paints
    // over either.
    if (isHovering() && m_hoverColorSet) {
        setSourceColour(cr, m_hoverColor);
        cairo_rectangle(cr, 0, 0, getWidth(), getHeight());
        cairo_fill(cr);
    } else {
        paintBackground(cr);
    }
    if (drawer::IBackgroundDrawer* drawer = m_backgroundDrawer.get())
        drawer->paintBackground(cr, platform::Rect::fromSize(0, 0, getWidth(), getHeight()));
}

void Box::reset()
{
    // Returns a pooled box to the state of a fresh one: no children, vertical, top-left, no
    // margins or spacing, hit-transparent and without listeners.
    removeAll(true);
    resetComponent();
    m_backgroundDrawer.reset();
    m_layoutManager = nullptr;
    m_layoutKind = layout::kVertical;
    m_wrap = false;
    m_fillersLast = false;
    m_hAlign = layout::kLeft;
    m_vAlign = layout::kTop;
    m_hSpacing = m_vSpacing = 0;
    m_marginLeft = m_marginRight = m_marginTop = m_marginBottom = 0;
    m_minWidthFloor = -1;
    m_noMinWidth = m_noMinHeight = false;
    m_hitTransparent = true;
    m_hoverColorSet = false;
    m_hoverColor = 0;
    m_clicks.reset();
    m_noShowHide = false;
    m_suppressDefault = false;
    m_paintContext = nullptr;
    m_wheelLines = 0;
    m_layoutDepth = 0;
    m_wheelListeners.clear();
    m_laidOutListeners.clear();
    m_geometryListeners.clear();
    m_paintListeners.clear();
    m_clickListeners.clear();
}

Box* makeBox(int percentWidth, int percentHeight, int hAlign, int vAlign, int hSpacing, int vSpacing, int hMargin,
             int vMargin, int kind)
{
    Box* box = thread::take<Box>();
    box->setLayoutKind(kind);
    if (percentWidth >= 0)
        box->setPercentWidth(percentWidth, true);
    if (percentHeight >= 0)
        box->setPercentHeight(percentHeight, true);
    // Alignment codes: 0 or below is left/top, 1 is centre/middle, anything else right/bottom.
    // Spacing and margins apply only when positive, percentages only when 0 or more.
    if (hAlign <= 0)
        box->setHAlignLeft();
    else if (hAlign == 1)
        box->setHAlignCenter();
    else
        box->setHAlignRight();
    if (vAlign <= 0)
        box->setVAlignTop();
    else if (vAlign == 1)
        box->setVAlignMiddle();
    else
        box->setVAlignBottom();
    if (hSpacing > 0)
        box->setHSpacing(hSpacing);
    if (vSpacing > 0)
        box->setVSpacing(vSpacing);
    if (hMargin > 0)
        box->setHMargins(hMargin);
    if (vMargin > 0)
        box->setVMargins(vMargin);
    return box;
}

Box* makeRowBox(int percentHeight, int fixedWidth)
{
    Box* box = thread::take<Box>();
    // A horizontal row packed toward the bottom-right; fixed width and percent height apply only
    // when 0 or more.
    box->setHorizontal();
    box->setHAlignRight();
    box->setVAlignBottom();
    if (fixedWidth >= 0)
        box->setFixedWidth(fixedWidth, true);
    if (percentHeight >= 0)
        box->setPercentHeight(percentHeight, true);
    return box;
}

}  // namespace s::gui::win
