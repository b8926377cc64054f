#include "gui/skin/BorderDrawer.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"

#include <cairo.h>

namespace s::gui::drawer {

namespace {

// One ring t pixels wide: top and left edges in one colour, bottom and right in another.
void ring(cairo_t* cr, const platform::Rect& r, int t, Colour topLeft, Colour bottomRight)
{
    if (r.isEmpty())
        return;
    setSourceColour(cr, topLeft);
    cairo_rectangle(cr, r.left, r.top, r.width(), t);
    cairo_rectangle(cr, r.left, r.top, t, r.height());
    cairo_fill(cr);
    setSourceColour(cr, bottomRight);
    cairo_rectangle(cr, r.left, r.bottom - t, r.width(), t);
    cairo_rectangle(cr, r.right - t, r.top, t, r.height());
    cairo_fill(cr);
}

}  // namespace

void BorderDrawer::draw(cairo_t* cr, const platform::Rect& rect, Colour base, Style style) const
{
    const int t = scalePixels(1, paintScale(cr));
    if (!m_shading || style == Style::Flat) {
        ring(cr, rect, t, base, base);
        return;
    }
    const platform::Rect inner = inset(rect, t);
    const bool raised = style == Style::Raised;
    const Colour outerLight = scaled(base, kOuterLight);
    const Colour outerDark = scaled(base, kOuterDark);
    const Colour innerLight = scaled(base, kInnerLight);
    const Colour innerDark = scaled(base, kInnerDark);
    ring(cr, rect, t, raised ? outerLight : outerDark, raised ? outerDark : outerLight);
    ring(cr, inner, t, raised ? innerLight : innerDark, raised ? innerDark : innerLight);
}

}  // namespace s::gui::drawer
