/*
 * A Box whose build step nests a content row beside a column holding a 12-pixel resize grip.
 * Children added later go into the content box. The status bar drawer supplies the preferred
 * height and paints over what Box paints. makeStatusBar builds the bar and sets it to full width.
 */
#include "gui/status/StatusBar.h"

#include "gui/component/BoxLayout.h"
#include "gui/widgets/Button.h"

#include <algorithm>
#include <cstdint>

namespace s::gui::win {

void StatusBar::reset()
{
    m_content = nullptr;
    m_grip = nullptr;
    Box::reset();
    m_drawer.reset();
}

void StatusBar::build()
{
    m_grip = makeButton("#Resizer", 12, 12);
    m_grip->setDrawerFlag(false);
    Box* gripRow = makeRowBox(100, -1);
    gripRow->add(m_grip);
    m_content = makeBox(100, 100, 0, 1, -1, -1, 2, 0, layout::kHorizontal);
    Box* outer = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
    outer->add(m_content);
    outer->add(gripRow);
    // Box::add is called directly because StatusBar::add would forward into m_content.
    Box::add(outer);
}

void StatusBar::add(IComponent* child)
{
    // Before build, children go into the bar itself.
    if (m_content != nullptr)
        m_content->add(child);
    else
        Box::add(child);
}

void StatusBar::setDrawer(drawer::IStatusBarDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void StatusBar::drawersChanged()
{
    // A new drawer can change the preferred height, so the parent lays out again.
    relayoutParent();
    redraw();
}

int StatusBar::getMinHeight() const
{
    // A fixed height is the least the bar takes, not a limit its content is cut at.
    const std::int64_t content = std::int64_t{getContentMinHeight()} + scaled(getMarginTop()) + scaled(getMarginBottom());
    return std::max(Box::getMinHeight(), clampExtent(content));
}

int StatusBar::getPreferredHeight() const
{
    // A fixed height takes priority over the drawer's scaled preference. Either way, the result is
    // never below the minimum height.
    const int preferred = getFixedHeight() >= 0 ? fixedHeightPixels() : scaled(m_drawer.get().getPreferredHeight());
    return std::max(preferred, getMinHeight());
}

void StatusBar::paint(cairo_t* cr)
{
    Box::paint(cr);
    m_drawer.get().paintBar(cr, platform::Rect::fromSize(0, 0, getWidth(), getHeight()));
}

StatusBar* makeStatusBar()
{
    StatusBar* bar = thread::take<StatusBar>();
    bar->build();
    bar->setPercentWidth(100, false);
    return bar;
}

}  // namespace s::gui::win
