/*
 * Paints the thin look's scroll bar: arrows as glyphs, the track as a hairline, and the thumb as a
 * framed bar with a centred grip glyph. Two colours do all the work. The main colour covers
 * arrows, frames and a lit thumb; the second covers the track, disabled arrows and a resting
 * thumb. Each paint method returns at once for an empty rectangle, and scales its one-pixel lines
 * and insets from the context's paint scale.
 */
#include "gui/drawer/ScrollBarThin.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/Glyphs.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::drawer::scrollbar::win {

using platform::Rect;

namespace {

std::string_view glyphOf(IScrollBarDrawer::Arrow arrow)
{
    switch (arrow) {
    case IScrollBarDrawer::Arrow::Up: return "#Up";
    case IScrollBarDrawer::Arrow::Down: return "#Down";
    case IScrollBarDrawer::Arrow::Left: return "#Left";
    case IScrollBarDrawer::Arrow::Right: return "#Right";
    }
    // Reached only for a value outside the four enumerators, which falls back to the up glyph.
    return "#Up";
}

}  // namespace

void Thin::reset()
{
    m_thickness = kThickness;
    m_colour = rgb(0x60, 0x60, 0x60);
    m_secondColour = rgb(0xCD, 0xCD, 0xCD);
}

void Thin::paintArrow(cairo_t* cr, const Rect& rect, Arrow arrow, MouseState state, bool enabled)
{
    if (rect.isEmpty())
        return;
    const double scale = paintScale(cr);
    const int one = scalePixels(1, scale);
    // A disabled arrow is drawn in the second colour, with no frame and no pressed offset,
    // whatever its mouse state.
    const Colour colour = enabled ? m_colour : m_secondColour;
    if (enabled && state != MouseState::Normal) {
        setSourceColour(cr, colour);
        fillFrame(cr, rect, one);
    }
    // The glyph sits 3 pixels (at 96 DPI) inside the arrow's rectangle, so it clears the hover
    // frame.
    Rect content = inset(rect, scalePixels(3, scale));
    if (enabled && state == MouseState::Pressed)
        content = content.offset(one, one);
    drawGlyph(cr, glyphOf(arrow), content, colour);
}

void Thin::paintTrack(cairo_t* cr, const Rect& rect, bool vertical, MouseState state)
{
    if (rect.isEmpty())
        return;
    // While the track is paging, the whole part beside the thumb is filled. Otherwise only a
    // one-pixel line runs down its middle.
    if (state == MouseState::Pressed) {
        fillRect(cr, rect, m_secondColour);
        return;
    }
    const int one = scalePixels(1, paintScale(cr));
    if (vertical)
        fillRect(cr, Rect::fromSize(rect.left + (rect.width() - one) / 2, rect.top, one, rect.height()), m_secondColour);
    else
        fillRect(cr, Rect::fromSize(rect.left, rect.top + (rect.height() - one) / 2, rect.width(), one), m_secondColour);
}

void Thin::paintThumb(cairo_t* cr, const Rect& rect, bool vertical, MouseState state)
{
    if (rect.isEmpty())
        return;
    const double scale = paintScale(cr);
    const int one = scalePixels(1, scale);
    // A pixel of the bar's thickness is left on each side.
    const Rect thumb = vertical ? Rect{rect.left + one, rect.top, rect.right - one, rect.bottom}
                                : Rect{rect.left, rect.top + one, rect.right, rect.bottom - one};
    // At rest the thumb is a second-colour fill in a main-colour frame; hovered it is solid in the
    // main colour. Pressed, it is a main-colour fill with a second-colour frame drawn one pixel
    // inside the edge.
    const bool lit = state != MouseState::Normal;
    fillRect(cr, thumb, lit ? m_colour : m_secondColour);
    setSourceColour(cr, state == MouseState::Pressed ? m_secondColour : m_colour);
    fillFrame(cr, state == MouseState::Pressed ? inset(thumb, one) : thumb, one);
    // The grip is a square 4 pixels (at 96 DPI) smaller than the thumb's short side, clamped at
    // zero. A 13×60 thumb gets a 9×9 grip, centred.
    const int side = std::max(0, std::min(thumb.width(), thumb.height()) - 2 * scalePixels(2, scale));
    const Rect grip = Rect::fromSize(thumb.left + (thumb.width() - side) / 2, thumb.top + (thumb.height() - side) / 2,
                                     side, side);
    // The grip takes whichever colour the fill does not, so it contrasts with the fill in every
    // state.
    drawGlyph(cr, vertical ? "#ThumbLineV" : "#ThumbLineH", grip, lit ? m_secondColour : m_colour);
}

}  // namespace s::gui::drawer::scrollbar::win
