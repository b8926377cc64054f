/*
 * Lays out and paints an open popup's rows, and scrolls them when the menu is taller than its
 * height limit. Every pointer, key, wheel and hover-timer event is passed on to the host. show and
 * drawersChanged refresh the three state fonts and call measure, which rebuilds m_rows as
 * unscrolled rectangles. rowRect, view, scrollLimit and paint derive on-screen positions from
 * m_rows, m_arrowHeight and m_scroll. Scrolling changes only m_scroll, then repaints and notifies
 * the host.
 */
#include "gui/menu/MenuPanel.h"

#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "gui/text/FontSetting.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

namespace {

drawer::MenuMark markOf(PopupMenu::Mark mark)
{
    switch (mark) {
    case PopupMenu::Mark::Check: return drawer::MenuMark::Check;
    case PopupMenu::Mark::Radio: return drawer::MenuMark::Radio;
    default: return drawer::MenuMark::None;
    }
}

}  // namespace

MenuPanel::MenuPanel()
{
    reset();
}

MenuPanel::~MenuPanel() = default;

void MenuPanel::reset()
{
    resetComponent();
    m_drawer.reset();
    for (Font& f : m_fonts)
        f.resetProperties();
    m_menu = nullptr;
    m_host = nullptr;
    m_rows.clear();
    m_highlighted = -1;
    m_heightLimit = 0;
    m_itemHeight = 0;
    m_arrowHeight = 0;
    m_scroll = 0;
    m_scrollDirection = 0;
    storePercentWidth(100);
    storePercentHeight(100);
}

void MenuPanel::show(PopupMenu* menu, Host* host)
{
    m_menu = menu;
    m_host = host;
    m_highlighted = -1;
    drawersChanged();
}

void MenuPanel::drawersChanged()
{
    using Role = drawer::IMenuDrawer::FontRole;
    m_fonts[kNormal].inheritFrom(m_drawer.get().getSetting(Role::Normal));
    m_fonts[kHighlighted].inheritFrom(m_drawer.get().getSetting(Role::Highlighted));
    m_fonts[kDisabled].inheritFrom(m_drawer.get().getSetting(Role::Disabled));
    measure();
    redraw();
}

void MenuPanel::limitHeight(int height)
{
    m_heightLimit = std::max(0, height);
    measure();
    redraw();
}

void MenuPanel::measure()
{
    m_rows.clear();
    m_arrowHeight = 0;
    // With no menu, the panel gets no content size and no scroll.
    if (m_menu == nullptr) {
        m_scroll = 0;
        setContentSizes(0, 0, 0, 0);
        return;
    }
    const drawer::IMenuDrawer& d = m_drawer.get();
    const double s = scale();
    const int border = d.getPopupBorder(s);
    m_itemHeight = d.getItemHeight(m_fonts[kNormal], s);
    const int separatorHeight = d.getSeparatorHeight(s);
    int width = 0;
    int y = border;
    for (int i = 0; i < m_menu->getEntryCount(); ++i) {
        const bool separator = m_menu->isSeparatorAt(i);
        const int height = separator ? separatorHeight : m_itemHeight;
        // Separators do not count toward the width. Every row is given the widest item's width
        // after the loop, once that width is known.
        if (!separator)
            width = std::max(width, d.getItemWidth(m_menu->captionAt(i), m_menu->shortcutAt(i), m_fonts[kNormal], s));
        // Rows stack from the top border with no gaps. Example: with border 2, item height 20 and
        // separator height 7, the rows start at y 2, 22 and 29.
        m_rows.push_back(Rect::fromSize(border, y, 0, height));
        y += height;
    }
    for (Rect& r : m_rows)
        r.right = r.left + width;
    const int totalWidth = width + 2 * border;
    int totalHeight = y + border;
    // Only a menu taller than a nonzero limit is cut to that limit and gets arrow strips. The
    // scroll is clamped afterwards because a new measure can shrink its range.
    if (m_heightLimit > 0 && totalHeight > m_heightLimit) {
        m_arrowHeight = d.getScrollArrowHeight(s);
        totalHeight = m_heightLimit;
    }
    setContentSizes(totalWidth, totalHeight, totalWidth, totalHeight);
    m_scroll = std::clamp(m_scroll, 0, scrollLimit());
}

Rect MenuPanel::view() const
{
    // The border is read back from the first row's top. The view runs from below the top border
    // and upper arrow down to above the lower arrow and bottom border.
    const int border = m_rows.empty() ? 0 : m_rows.front().top;
    return Rect{0, border + m_arrowHeight, getContentPrefWidth(), getContentPrefHeight() - border - m_arrowHeight};
}

int MenuPanel::scrollLimit() const
{
    if (m_arrowHeight == 0 || m_rows.empty())
        return 0;
    // The range is the rows' full height minus the view's height. Example: rows spanning 400
    // pixels in a 300-pixel view can scroll 100.
    return std::max(0, m_rows.back().bottom - m_rows.front().top - view().height());
}

int MenuPanel::rowAt(Point local) const
{
    // While scrolling, points on the arrows or borders hit no row, even where a scrolled-out row's
    // rectangle reaches them.
    if (isScrolling() && !view().contains(local))
        return -1;
    for (int i = 0; i < rowCount(); ++i) {
        if (rowRect(i).contains(local))
            return i;
    }
    return -1;
}

Rect MenuPanel::rowRect(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].offset(0, m_arrowHeight - m_scroll) : Rect{};
}

bool MenuPanel::isRowShown(int row) const
{
    const Rect r = rowRect(row);
    const Rect v = view();
    return !r.isEmpty() && r.top >= v.top && r.bottom <= v.bottom;
}

int MenuPanel::scrollArrowAt(Point local) const
{
    if (!isScrolling() || local.x < 0 || local.x >= getContentPrefWidth() || local.y < 0 ||
        local.y >= getContentPrefHeight())
        return 0;
    const Rect v = view();
    // Points above the view count as the upper arrow, including the top border strip; points below
    // it count as the lower arrow.
    return local.y < v.top ? -1 : local.y >= v.bottom ? 1 : 0;
}

bool MenuPanel::scrollBy(int pixels)
{
    // With a limit of 0 the panel never moves, and a false return tells the scroll timer that the
    // end is reached.
    const int to = std::clamp(m_scroll + pixels, 0, scrollLimit());
    if (to == m_scroll)
        return false;
    m_scroll = to;
    redraw();
    if (m_host != nullptr)
        m_host->menuScrolled(*this);
    return true;
}

void MenuPanel::reveal(int row)
{
    if (!isScrolling() || row < 0 || row >= rowCount())
        return;
    const Rect r = rowRect(row);
    const Rect v = view();
    // Scrolls by exactly the hidden part. Example: a row top at 10 with the view top at 30 calls
    // scrollBy(-20).
    if (r.top < v.top)
        scrollBy(r.top - v.top);
    else if (r.bottom > v.bottom)
        scrollBy(r.bottom - v.bottom);
}

void MenuPanel::scrollWhileOver(int direction)
{
    // Repeated calls for the same arrow return early, so pointer moves do not restart the timer. A
    // new arrow scrolls one row at once, then one row every kScrollTickMs.
    if (direction == m_scrollDirection)
        return;
    m_scrollDirection = direction;
    killTimer(kScrollTimer);
    if (direction == 0)
        return;
    scrollBy(direction * m_itemHeight);
    setTimer(kScrollTimer, kScrollTickMs);
}

void MenuPanel::setHighlighted(int row)
{
    if (row < -1 || row >= rowCount())
        row = -1;
    if (row == m_highlighted)
        return;
    const Rect before = rowRect(m_highlighted);
    m_highlighted = row;
    redrawRect(before.left, before.top, before.width(), before.height());
    const Rect now = rowRect(row);
    redrawRect(now.left, now.top, now.width(), now.height());
}

void MenuPanel::startHoverDelay()
{
    setTimer(kHoverTimer, kHoverDelayMs);
}

void MenuPanel::stopHoverDelay()
{
    killTimer(kHoverTimer);
}

int MenuPanel::hitTest(Point local) const
{
    return contains(local) ? platform::HTCLIENT : platform::HTTRANSPARENT;
}

LResult MenuPanel::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    using namespace platform;
    switch (code) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: {
        if (m_host == nullptr)
            return 0;
        const Point local = pointFromLParam(lParam);
        // The host receives screen coordinates so it can compare the point against every popup of
        // the chain and the menu bar.
        m_host->menuPointer(code, {getScreenX() + local.x, getScreenY() + local.y});
        return 0;
    }
    case WM_TIMER:
        if (wParam == kScrollTimer) {
            // At the end of the items the arrow has nothing more to do.
            if (!scrollBy(m_scrollDirection * m_itemHeight))
                killTimer(kScrollTimer);
            return 0;
        }
        if (wParam == kHoverTimer) {
            stopHoverDelay();
            if (m_host != nullptr)
                m_host->menuHoverElapsed(*this);
        }
        return 0;
    default:
        return Component::handleMessage(code, wParam, lParam);
    }
}

bool MenuPanel::takeKey(unsigned code, WParam virtualKey, LParam)
{
    // Key-up and character messages stay with the caller's default handling.
    if (m_host == nullptr || (code != platform::WM_KEYDOWN && code != platform::WM_SYSKEYDOWN))
        return false;
    return m_host->menuKey(code, static_cast<int>(virtualKey));
}

bool MenuPanel::takeWheel(Point screen, int delta)
{
    return m_host != nullptr && m_host->menuWheel(screen, delta);
}

void MenuPanel::paint(cairo_t* cr)
{
    drawer::IMenuDrawer& d = m_drawer.get();
    d.paintPopup(cr, Rect::fromSize(0, 0, getWidth(), getHeight()));
    if (m_menu == nullptr)
        return;
    const Rect v = view();
    if (isScrolling()) {
        // The top border is recovered from the view. Each arrow is drawn active only while the
        // items can still move that way.
        const int border = v.top - m_arrowHeight;
        d.paintScrollArrow(cr, Rect{border, border, v.right - border, v.top}, true, m_scroll > 0);
        d.paintScrollArrow(cr, Rect{border, v.bottom, v.right - border, v.bottom + m_arrowHeight}, false,
                           m_scroll < scrollLimit());
        cairo_save(cr);
        cairo_rectangle(cr, v.left, v.top, v.width(), v.height());
        // The clip keeps partly scrolled-out rows from drawing over the arrows; cairo_restore at
        // the end undoes it.
        cairo_clip(cr);
    }
    // The loop is bounded by both the measured rows and the menu's entries, so neither is read
    // past its end.
    for (int i = 0; i < rowCount() && i < m_menu->getEntryCount(); ++i) {
        const Rect r = rowRect(i);
        if (r.bottom <= v.top || r.top >= v.bottom)
            continue;
        if (m_menu->isSeparatorAt(i)) {
            d.paintSeparator(cr, r);
            continue;
        }
        const std::string caption = m_menu->captionAt(i);
        const std::string shortcut = m_menu->shortcutAt(i);
        drawer::MenuItemFace face;
        face.rect = r;
        face.text = caption;
        face.shortcut = shortcut;
        face.enabled = m_menu->isEnabledAt(i);
        face.highlighted = i == m_highlighted;
        // Disabled takes precedence over highlighted when the font is chosen.
        face.font = !face.enabled ? &m_fonts[kDisabled] : face.highlighted ? &m_fonts[kHighlighted] : &m_fonts[kNormal];
        face.mark = markOf(m_menu->markAt(i));
        face.submenu = m_menu->submenuAt(i) != nullptr;
        d.paintItem(cr, face);
    }
    if (isScrolling())
        cairo_restore(cr);
}

}  // namespace s::gui::win
