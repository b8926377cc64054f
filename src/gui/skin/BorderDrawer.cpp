/*
 * Paints a button frame as rings one scaled pixel thick: a single ring of the base colour when
 * shading is off or the style is flat, otherwise two shaded rings whose light and dark tones swap
 * between raised and pressed.
 */
#include "gui/skin/BorderDrawer.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"

#include <cairo.h>

namespace s::gui::drawer {

void BorderDrawer::draw(cairo_t* cr, const platform::Rect& rect, Colour base, Style style) const
{
    const int t = scalePixels(1, paintScale(cr));
    if (!m_shading || style == Style::Flat) {
        fillRing(cr, rect, t, base, base);
        return;
    }
    // The inner ring sits just inside the outer one, so a shaded frame is two scaled pixels deep.
    const platform::Rect inner = inset(rect, t);
    const bool raised = style == Style::Raised;
    const Colour outerLight = scaled(base, kOuterLight);
    const Colour outerDark = scaled(base, kOuterDark);
    const Colour innerLight = scaled(base, kInnerLight);
    const Colour innerDark = scaled(base, kInnerDark);
    fillRing(cr, rect, t, raised ? outerLight : outerDark, raised ? outerDark : outerLight);
    fillRing(cr, inner, t, raised ? innerLight : innerDark, raised ? innerDark : innerLight);
}

}  // namespace s::gui::drawer
