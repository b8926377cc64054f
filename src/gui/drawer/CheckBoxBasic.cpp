/*
 * Paints the unskinned check box: a square box beside its caption. The box size comes from the
 * caption's line height and the scaled kBoxSide. The caption starts after checkGlyphExtent, the
 * same extent checkBoxSizes adds, so painting and layout agree.
 */
#include "gui/drawer/CheckBoxBasic.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/CheckBoxMetrics.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/PlainLook.h"
#include "gui/text/TextDrawer.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::drawer::checkbox::win {

using platform::Rect;

namespace {

constexpr Colour kBorder = rgb(51, 51, 51);
constexpr Colour kDisabled = rgb(188, 188, 188);
constexpr Colour kMark = rgb(0, 0, 0);

}  // namespace

Basic::Basic()
{
    reset();
}

void Basic::reset()
{
    plain::resetSettings(m_settings, static_cast<std::size_t>(FontRole::Disabled));
}

void Basic::drawCheckBox(cairo_t* cr, const Rect& rect, std::string_view text, const gui::win::FontBase& font,
                         bool checked, bool enabled, MouseState mouseState)
{
    const double scale = paintScale(cr);
    const int line = gui::text::TextEngine::forThisThread().measure(text, font, gui::text::Flow::SingleLine, 0).height;
    const int glyph = checkGlyphExtent(line);
    // The side is the scaled kBoxSide, capped by the glyph extent, itself capped by the
    // rectangle's height with a floor of 1. For example, a 16-pixel line gives a glyph of 18, so
    // at scale 1 the side is min(13, 18) = 13.
    const int side = std::min(scalePixels(kBoxSide, scale), std::max(1, std::min(glyph, rect.height())));
    // The box is centred on the first line: a 16-pixel line and a 13-pixel side put it at top + 1.
    const Rect box = Rect::fromSize(rect.left, rect.top + (std::min(line, rect.height()) - side) / 2, side, side);
    setSourceColour(cr, rgb(255, 255, 255));
    cairo_rectangle(cr, box.left, box.top, side, side);
    cairo_fill(cr);
    setSourceColour(cr, !enabled ? kDisabled : (mouseState != MouseState::Normal ? plain::kHotFrame : kBorder));
    fillFrame(cr, box, scalePixels(1, scale));
    if (checked) {
        setSourceColour(cr, enabled ? kMark : kDisabled);
        // The tick's stroke grows with the side (side / 7) but is never thinner than 1.5.
        cairo_set_line_width(cr, std::max(1.5, side / 7.0));
        cairo_move_to(cr, box.left + side * 0.22, box.top + side * 0.52);
        cairo_line_to(cr, box.left + side * 0.42, box.top + side * 0.72);
        cairo_line_to(cr, box.left + side * 0.78, box.top + side * 0.28);
        cairo_stroke(cr);
    }
    text::win::Basic::shared().draw(cr, text, font, Rect{rect.left + glyph, rect.top, rect.right, rect.bottom});
}

}  // namespace s::gui::drawer::checkbox::win
