/*
 * Handles the header strip's three mouse gestures and paints it. A press on a divider captures the
 * mouse and resizes that column until release. A press on a header that then moves past the drag
 * threshold drags the column to a new place. A press released without a drag is a click. Press
 * state (m_pressedColumn, m_pressX) comes first; m_dragging is set only after the threshold is
 * passed; m_resizing is set only while a divider is held. The results reach the list through
 * headerResized, headerReordered, headerClicked and headerAutoFit.
 */
#include "gui/listbox/ListHeader.h"

#include "gui/component/Window.h"
#include "gui/list/DataType.h"
#include "gui/listbox/ListBox2.h"
#include "gui/text/FontSetting.h"
#include "platform/Display.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

ListHeader::ListHeader()
{
    reset();
}

ListHeader::~ListHeader() = default;

void ListHeader::reset()
{
    // Drops any click in progress before the component's own state is cleared.
    m_clicks.cancel();
    resetComponent();
    m_drawer.reset();
    m_clicks.reset();
    m_list = nullptr;
    m_font.resetProperties();
    m_fixedHeight = -1;
    m_order.clear();
    m_pressedColumn = m_dragging = m_resizing = -1;
    m_pressX = m_dragX = m_resizeStartX = m_resizeStartWidth = 0;
    // Runs after the drawer is reset, so the font follows the default drawer's setting.
    m_font.inheritFrom(m_drawer.get().getSetting());
}

void ListHeader::setHeight(int height)
{
    // Every negative value becomes -1, so headerHeight needs only its >= 0 test.
    m_fixedHeight = height < 0 ? -1 : height;
    // The list lays out again, because the header's height takes room from its rows.
    if (m_list != nullptr)
        m_list->doLayout();
}

int ListHeader::headerHeight() const
{
    if (m_fixedHeight >= 0)
        return scaled(m_fixedHeight);
    return m_drawer.get().getPreferredHeight(m_font, scale());
}

void ListHeader::setColumnOrder(const std::vector<int>& order)
{
    m_order = order;
    // A press in progress would no longer match the header now under the pointer.
    m_clicks.cancel();
    redraw();
}

void ListHeader::setDrawer(drawer::IListHeaderDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void ListHeader::drawersChanged()
{
    m_font.inheritFrom(m_drawer.get().getSetting());
    if (m_list != nullptr)
        m_list->doLayout();
    redraw();
}

int ListHeader::columnAt(int x) const
{
    if (m_list == nullptr)
        return -1;
    for (const ColumnSpan& span : m_list->columnSpans()) {
        // Spans are half-open: x equal to a span's right belongs to the next one.
        if (x >= span.left && x < span.right)
            return span.column;
    }
    return -1;
}

int ListHeader::dividerAt(int x) const
{
    if (m_list == nullptr)
        return -1;
    const std::vector<ColumnSpan> spans = m_list->columnSpans();
    const int reach = scaled(kDividerReach);
    // The rightmost divider near the point: a column narrowed to nothing can be widened again.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        // For example, with a reach of 3 and a naturalRight of 120, any x from 117 to 123 takes
        // this divider.
        if (std::abs(x - span->naturalRight) <= reach)
            return span->column;
    }
    return -1;
}

int ListHeader::clickPartAt(Point local) const
{
    // A point on a divider is no clickable part, so a press there never becomes a click or a drag.
    if (!contains(local) || dividerAt(local.x) >= 0)
        return ClickTracker::kNone;
    return columnAt(local.x);
}

int ListHeader::hitTest(Point) const
{
    return platform::HTCLIENT;
}

platform::Cursor ListHeader::cursorAt(Point local) const
{
    // During a resize the sizing cursor stays even off the divider; during a header drag, dividers
    // show no sizing cursor.
    if (m_resizing >= 0 || (m_dragging < 0 && dividerAt(local.x) >= 0))
        return platform::Cursor::SizeWE;
    return platform::Cursor::Arrow;
}

int ListHeader::dropIndex(int x) const
{
    // The dragged column goes before the first other column whose middle lies right of x.
    int index = 0;
    // endDrag calls this only with a list set. For example, other columns spanning 0..100 and
    // 100..200 give x=120 index 1 (past the middle at 50, before 150) and x=160 index 2.
    for (const ColumnSpan& span : m_list->columnSpans()) {
        if (span.column == m_dragging)
            continue;
        if (x < (span.left + span.naturalRight) / 2)
            break;
        ++index;
    }
    return index;
}

void ListHeader::endDrag(bool drop)
{
    // The column is kept before the drag state is cleared, so the drop can still use it.
    const int column = m_dragging;
    m_dragging = -1;
    m_pressedColumn = -1;
    if (drop && column >= 0 && m_list != nullptr) {
        std::vector<int> order = m_order;
        // The column is taken out, then put back at the drop index, clamped so the insert stays
        // inside the shortened order.
        order.erase(std::remove(order.begin(), order.end(), column), order.end());
        const int at = std::min(dropIndex(m_dragX), static_cast<int>(order.size()));
        order.insert(order.begin() + at, column);
        // The new order goes to the list; m_order itself is not changed here.
        m_list->headerReordered(order);
    }
    redraw();
}

void ListHeader::endResize()
{
    m_resizing = -1;
    if (hasMouseCapture())
        releaseMouse();
}

LResult ListHeader::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    const Point local = platform::pointFromLParam(lParam);
    // A divider being dragged has the pointer to itself.
    if (m_resizing >= 0) {
        // The width is the start width plus the pointer's movement, never below 0. For example,
        // start width 80 and a press at 200: x=170 gives 50, and x=100 gives 0.
        if (code == platform::WM_MOUSEMOVE && m_list != nullptr)
            m_list->headerResized(m_resizing, std::max(0, m_resizeStartWidth + local.x - m_resizeStartX));
        else if (code == platform::WM_LBUTTONUP || code == platform::WM_CAPTURECHANGED)
            endResize();
        // While resizing, every message is swallowed, including ones that do not end the resize.
        return 0;
    }
    if ((code == platform::WM_LBUTTONDOWN || code == platform::WM_LBUTTONDBLCLK) && m_list != nullptr) {
        if (const int divider = dividerAt(local.x); divider >= 0) {
            // Drops any click the tracker holds, so the header under a divider does not also get
            // pressed.
            m_clicks.cancel();
            if (code == platform::WM_LBUTTONDBLCLK) {
                // A double click on a divider fits its column instead of starting a resize.
                m_list->headerAutoFit(divider);
                return 0;
            }
            m_resizing = divider;
            m_resizeStartX = local.x;
            m_resizeStartWidth = m_list->columnPixelWidth(divider);
            // With capture, moves outside the header still reach it until the button is released.
            captureMouse();
            return 0;
        }
        // Double clicks elsewhere do nothing: the second press neither sorts nor drags.
        if (code == platform::WM_LBUTTONDBLCLK)
            return 0;
    }
    // Any message the code above does not handle goes to the click tracker.
    const Clicks clicks = m_clicks.handle(code, wParam, lParam);
    if (!clicks.taken)
        return Component::handleMessage(code, wParam, lParam);
    if (clicks.pressed >= 0) {
        m_pressedColumn = clicks.pressed;
        m_pressX = local.x;
    }
    if (clicks.dragged && m_pressedColumn >= 0) {
        // The threshold comes from the native window's display, or is 4 pixels when there is none.
        const int threshold = m_window != nullptr && m_window->getNativeWindow() != nullptr
                                  ? m_window->getNativeWindow()->display().dragThreshold()
                                  : 4;
        // For example, a press at 100 with threshold 4 starts dragging at x=105 but not at x=104;
        // once started, the drag lasts until release or cancel.
        if (m_dragging < 0 && std::abs(local.x - m_pressX) > threshold)
            m_dragging = m_pressedColumn;
        if (m_dragging >= 0) {
            m_dragX = local.x;
            redraw();
        }
    }
    // On release a drag drops the column; otherwise a completed click on a header goes to the
    // list.
    if (code == platform::WM_LBUTTONUP) {
        if (m_dragging >= 0) {
            m_dragX = local.x;
            endDrag(true);
        } else {
            m_pressedColumn = -1;
            if (clicks.clicked >= 0 && m_list != nullptr)
                m_list->headerClicked(clicks.clicked);
        }
    } else if (clicks.cancelled && m_dragging >= 0) {
        // A cancelled drag leaves the order as it was.
        endDrag(false);
    }
    return 0;
}

void ListHeader::paint(cairo_t* cr)
{
    drawer::IListHeaderDrawer& d = m_drawer.get();
    // The strip is painted first, even when no list is set.
    d.paintStrip(cr, Rect::fromSize(0, 0, getWidth(), getHeight()));
    if (m_list == nullptr)
        return;
    const std::vector<ColumnSpan> spans = m_list->columnSpans();
    const auto cellOf = [&](const ColumnSpan& span, Rect rect, MouseState state) {
        const listbox2::DataType* type = m_list->getColumn(span.column);
        drawer::HeaderCell cell;
        cell.rect = rect;
        cell.caption = type != nullptr ? std::string_view(type->getTitle()) : std::string_view();
        cell.font = &m_font;
        cell.state = state;
        cell.alignment = type != nullptr ? static_cast<int>(type->getAlignment()) : 0;
        return cell;
    };
    const ColumnSpan* dragged = nullptr;
    for (const ColumnSpan& span : spans) {
        if (span.column == m_dragging) {
            dragged = &span;
            continue;
        }
        // While a column is dragged, the other headers show neither hover nor press.
        const MouseState state = m_dragging >= 0 ? MouseState::Normal : m_clicks.stateOf(span.column);
        d.paintCell(cr, cellOf(span, Rect{span.left, 0, span.right, getHeight()}, state));
    }
    if (dragged != nullptr) {
        // The dragged header follows the pointer, pressed, over the others.
        const int width = dragged->naturalRight - dragged->left;
        const int left = dragged->left + m_dragX - m_pressX;
        d.paintCell(cr, cellOf(*dragged, Rect::fromSize(left, 0, width, getHeight()), MouseState::Pressed));
    }
}

void ListHeader::detachingFromWindow()
{
    // Detaching ends every gesture; mouse capture is not released here.
    m_clicks.cancel();
    m_dragging = m_pressedColumn = -1;
    m_resizing = -1;
}

}  // namespace s::gui::win
