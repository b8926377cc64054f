/*
 * Places and draws one line of text. place asks this thread's text engine for a layout ended by an
 * ellipsis at the box's width, measures it and aligns its width inside the box. placeTextLine
 * answers only that rect, drawTextLine also paints the layout clipped to the box, and lineHeight
 * measures a sample string.
 */
#include "gui/drawer/TextLine.h"

#include "gui/base/Colour.h"
#include "gui/text/TextEngine.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace s::gui::drawer {

namespace {

struct Placed {
    PangoLayout* layout = nullptr;  // null for nothing to draw
    PangoRectangle logical{};
    platform::Rect rect;
};

Placed place(std::string_view text, const win::FontBase& font, const platform::Rect& box, int alignment,
             bool leftToRight)
{
    Placed placed;
    // An empty box or text leaves a rect of zero width at the box's left edge, as high as the box,
    // with no layout, so drawTextLine draws nothing.
    placed.rect = platform::Rect::fromSize(box.left, box.top, 0, box.height());
    if (box.isEmpty() || text.empty())
        return placed;
    placed.layout = gui::text::TextEngine::forThisThread().layout(
        text, font, leftToRight ? gui::text::Flow::EllipsisLeftToRight : gui::text::Flow::Ellipsis, box.width());
    pango_layout_get_pixel_extents(placed.layout, nullptr, &placed.logical);
    // The width is clamped to the box: in a box 100 wide, text 60 wide is moved right by 20 when
    // centred, or starts at box.right minus 60 when aligned right.
    const int width = std::min(placed.logical.width, box.width());
    int left = box.left;
    if (alignment == kAlignCentre)
        left += (box.width() - width) / 2;
    else if (alignment == kAlignRight)
        left = box.right - width;
    placed.rect = platform::Rect::fromSize(left, box.top, width, box.height());
    return placed;
}

}  // namespace

platform::Rect placeTextLine(std::string_view text, const win::FontBase& font, const platform::Rect& box,
                             int alignment, bool leftToRight)
{
    return place(text, font, box, alignment, leftToRight).rect;
}

platform::Rect drawTextLine(cairo_t* cr, std::string_view text, const win::FontBase& font, const platform::Rect& box,
                            int alignment, bool leftToRight)
{
    const Placed placed = place(text, font, box, alignment, leftToRight);
    if (placed.layout == nullptr)
        return placed.rect;
    cairo_save(cr);
    cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
    cairo_clip(cr);
    setSourceColour(cr, font.getTextColour());
    // Subtracting logical.x puts the logical extents' left edge on rect.left; the vertical
    // centring uses the logical height, so text 14 high in a box 20 high starts 3 below box.top.
    cairo_move_to(cr, placed.rect.left - placed.logical.x, box.top + (box.height() - placed.logical.height) / 2);
    pango_cairo_show_layout(cr, placed.layout);
    cairo_restore(cr);
    return placed.rect;
}

int lineHeight(const win::FontBase& font)
{
    // The height of a short sample string laid out as a single line.
    return gui::text::TextEngine::forThisThread().measure("Ag", font, gui::text::Flow::SingleLine, 0).height;
}

}  // namespace s::gui::drawer
