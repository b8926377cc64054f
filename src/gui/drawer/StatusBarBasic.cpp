/*
 * Paints the status bar without a skin: a vertical two-stop gradient fills the whole rect, then a
 * line one scaled pixel high is filled along its top edge in kLine, the same colour getColour
 * answers.
 */
#include "gui/drawer/StatusBarBasic.h"

#include "gui/base/PaintScale.h"

#include <cairo.h>

namespace s::gui::drawer::statusbar::win {

namespace {

constexpr Colour kTop = rgb(0xF8, 0xF8, 0xF8);
constexpr Colour kBottom = rgb(0xE3, 0xE3, 0xE3);
constexpr Colour kLine = rgb(0xD7, 0xD7, 0xD7);

}  // namespace

Colour Basic::getColour() const
{
    return kLine;
}

void Basic::paintBar(cairo_t* cr, const platform::Rect& rect)
{
    // An empty rect paints nothing, so no gradient is created for it.
    if (rect.isEmpty())
        return;
    // The gradient runs from rect.top to rect.bottom, so it spans the bar wherever the bar sits;
    // the pattern is destroyed only after the fill has used it.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, rect.top, 0, rect.bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, red(kTop) / 255.0, green(kTop) / 255.0, blue(kTop) / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, red(kBottom) / 255.0, green(kBottom) / 255.0, blue(kBottom) / 255.0);
    cairo_set_source(cr, gradient);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    setSourceColour(cr, kLine);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), scalePixels(1, paintScale(cr)));
    cairo_fill(cr);
}

}  // namespace s::gui::drawer::statusbar::win
