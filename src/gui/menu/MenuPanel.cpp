#include "gui/menu/MenuPanel.h"

#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "gui/text/FontSetting.h"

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

void MenuPanel::measure()
{
    m_rows.clear();
    if (m_menu == nullptr) {
        setContentSizes(0, 0, 0, 0);
        return;
    }
    const drawer::IMenuDrawer& d = m_drawer.get();
    const double s = scale();
    const int border = d.getPopupBorder(s);
    const int itemHeight = d.getItemHeight(m_fonts[kNormal], s);
    const int separatorHeight = d.getSeparatorHeight(s);
    int width = 0;
    int y = border;
    for (int i = 0; i < m_menu->getEntryCount(); ++i) {
        const bool separator = m_menu->isSeparatorAt(i);
        const int height = separator ? separatorHeight : itemHeight;
        if (!separator)
            width = std::max(width, d.getItemWidth(m_menu->captionAt(i), m_menu->shortcutAt(i), m_fonts[kNormal], s));
        m_rows.push_back(Rect::fromSize(border, y, 0, height));
        y += height;
    }
    for (Rect& r : m_rows)
        r.right = r.left + width;
    const int totalWidth = width + 2 * border;
    const int totalHeight = y + border;
    setContentSizes(totalWidth, totalHeight, totalWidth, totalHeight);
}

int MenuPanel::rowAt(Point local) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].contains(local))
            return static_cast<int>(i);
    }
    return -1;
}

Rect MenuPanel::rowRect(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)] : Rect{};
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
        m_host->menuPointer(code, {getScreenX() + local.x, getScreenY() + local.y});
        return 0;
    }
    case WM_TIMER:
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
    if (m_host == nullptr || (code != platform::WM_KEYDOWN && code != platform::WM_SYSKEYDOWN))
        return false;
    return m_host->menuKey(code, static_cast<int>(virtualKey));
}

void MenuPanel::paint(cairo_t* cr)
{
    drawer::IMenuDrawer& d = m_drawer.get();
    d.paintPopup(cr, Rect::fromSize(0, 0, getWidth(), getHeight()));
    if (m_menu == nullptr)
        return;
    for (int i = 0; i < rowCount() && i < m_menu->getEntryCount(); ++i) {
        const Rect& r = m_rows[static_cast<std::size_t>(i)];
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
        face.font = !face.enabled ? &m_fonts[kDisabled] : face.highlighted ? &m_fonts[kHighlighted] : &m_fonts[kNormal];
        face.mark = markOf(m_menu->markAt(i));
        face.submenu = m_menu->submenuAt(i) != nullptr;
        d.paintItem(cr, face);
    }
}

}  // namespace s::gui::win
