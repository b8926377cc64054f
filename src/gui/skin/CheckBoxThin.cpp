/*
 * Paints a check box as a square frame in the accent colour (the disabled colour when disabled), a
 * second ring inside it when hot and enabled, a stroked tick when checked, and the caption after a
 * column one glyph wide. The box is sized and centred against the height of one measured line of
 * the caption.
 */
#include "gui/skin/CheckBoxThin.h"

#include "gui/drawer/CheckBoxMetrics.h"
#include "gui/text/TextDrawer.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::drawer::checkbox::win {

using platform::Rect;

void Thin::reset()
{
    m_accent = rgb(0, 0, 0);
    m_disabled = rgb(0xAA, 0xAA, 0xAA);
    for (gui::win::FontSetting& s : m_settings)
        s.resetProperties();
}

void Thin::setColours(Colour accent, Colour text, Colour disabled)
{
    m_accent = accent;
    m_disabled = disabled;
    m_settings[0].setTextColour(text);
    m_settings[1].setTextColour(disabled);
}

void Thin::drawCheckBox(cairo_t* cr, const Rect& rect, std::string_view text, const gui::win::FontBase& font,
                        bool checked, bool enabled, MouseState mouseState)
{
    const int one = scalePixels(1, paintScale(cr));
    const int line = gui::text::TextEngine::forThisThread().measure(text, font, gui::text::Flow::SingleLine, 0).height;
    const int glyph = checkGlyphExtent(line);
    // The side is the smallest of the scaled kBoxSide, the glyph extent less one scaled pixel on
    // each side, and the rect height, each kept at least 1; with a scaled side of 13, glyph 16,
    // one 1 and height 20 it is min(13, 14, 20) = 13.
    const int side = std::min({scalePixels(kBoxSide, paintScale(cr)), std::max(1, glyph - 2 * one), std::max(1, rect.height())});
    const int left = rect.left + one;
    const int top = rect.top + std::max(0, (std::min(line, rect.height()) - side) / 2);
    const Colour colour = enabled ? m_accent : m_disabled;
    const Rect box = Rect::fromSize(left, top, side, side);
    setSourceColour(cr, colour);
    fillFrame(cr, box, one);
    // Hot: a second ring inside the first.
    if (mouseState != MouseState::Normal && enabled)
        fillFrame(cr, inset(box, one), one);
    if (checked) {
        // The tick is three points at fractions of the side; for side 13 the pen is max(1.5, 2) =
        // 2 wide.
        cairo_set_line_width(cr, std::max(1.5, side / 6.5));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_move_to(cr, left + side * 0.25, top + side * 0.5);
        cairo_line_to(cr, left + side * 0.43, top + side * 0.7);
        cairo_line_to(cr, left + side * 0.76, top + side * 0.3);
        cairo_stroke(cr);
    }
    // The caption's rect starts one glyph extent to the right of the rect's left edge.
    text::win::Basic::shared().draw(cr, text, font, Rect{rect.left + glyph, rect.top, rect.right, rect.bottom});
}

}  // namespace s::gui::drawer::checkbox::win
