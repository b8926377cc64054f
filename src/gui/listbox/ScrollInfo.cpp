/*
 * Keeps one axis's scroll position consistent with the extents its target reports. read copies and
 * clamps the extents, scrollBy moves and clamps the position and tells the target, and update
 * reads again, pulls the position back into range and shows, hides or repaints the bar. Every
 * mutator ends in update, whose depth counter makes an update asked for during one (the bar's
 * container laid out again) do nothing.
 */
#include "gui/listbox/ScrollInfo.h"

#include "gui/listbox/ScrollBar.h"

#include <algorithm>

namespace s::gui::win::scrollbar {

void ScrollInfo::read(const IScrollTarget& target)
{
    const ScrollExtent extent = target.scrollExtent(m_axis);
    // Negative extents read as 0 and a line step below 1 reads as 1, so the furthest position is
    // never negative and lineUp and lineDown always move.
    m_view = std::max(0, extent.view);
    m_content = std::max(0, extent.content);
    m_lineHeight = std::max(0, extent.lineHeight);
    m_lineStep = std::max(1, extent.lineStep);
    // Scrolling is needed only when the content is strictly larger than the view; equal sizes need
    // no bar.
    m_needed = m_view < m_content;
}

void ScrollInfo::update(IScrollTarget& target)
{
    if (m_updating > 0)
        return;
    ++m_updating;
    read(target);
    // Content that shrank (rows taken out, a wider view) pulls the position back into range.
    int position = std::min(m_position, getMaxPosition());
    // Rounds down to a whole line: with a line height of 20, a position of 95 becomes 80.
    if (m_lineHeight > 0)
        position -= position % m_lineHeight;
    if (position != m_position) {
        m_position = position;
        target.scrollPositionChanged(m_axis, m_position);
    }
    if (m_bar != nullptr) {
        const BarLook look = barLook();
        // The first update after setBar always counts as changed, because m_barLook is empty then
        // and never equals a look.
        m_bar->showWhenNeeded(wantsBar(), m_barLook != look);
        m_barLook = look;
    }
    --m_updating;
}

void ScrollInfo::scrollBy(IScrollTarget& target, int pixels)
{
    read(target);
    // Widened to long long so that the position plus a pixel count near INT_MAX cannot overflow
    // before the clamp.
    const long long wanted = static_cast<long long>(m_position) + pixels;
    int position = static_cast<int>(std::clamp<long long>(wanted, 0, getMaxPosition()));
    if (m_lineHeight > 0)
        position -= position % m_lineHeight;
    if (position != m_position) {
        m_position = position;
        target.scrollPositionChanged(m_axis, m_position);
    }
    update(target);
}

void ScrollInfo::setEnabled(IScrollTarget& target, bool enabled)
{
    m_enabled = enabled;
    update(target);
}

void ScrollInfo::setSuppressed(IScrollTarget& target, bool suppressed)
{
    m_suppressed = suppressed;
    update(target);
}

void ScrollInfo::reset()
{
    m_position = m_content = m_view = m_lineHeight = 0;
    m_lineStep = kLineStep;
    m_needed = m_suppressed = false;
    m_enabled = true;
    m_bar = nullptr;
    m_barLook.reset();
    m_updating = 0;
}

}  // namespace s::gui::win::scrollbar
