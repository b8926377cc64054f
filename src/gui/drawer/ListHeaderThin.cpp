/*
 * Paints the thin look's list header: a flat strip, plus one cell per column that shows a
 * right-edge divider at rest and a full frame while hot or pressed. Caption text uses the cell's
 * font, inside side padding, and moves one pixel down and right while pressed. The preferred
 * height is the font's line height plus vertical padding, scaled.
 */
#include "gui/drawer/ListHeaderThin.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/TextLine.h"

#include <cairo.h>

namespace s::gui::drawer::listheader::win {

using platform::Rect;

namespace {

// Space between a caption and the cell's sides, and above and below it.
constexpr int kCaptionPadding = 4;
// At scale 1, a header is the font's line height plus 4 pixels.
constexpr int kVerticalPadding = 2;
// The divider leaves this much of the cell's height free above and below it.
constexpr int kDividerInset = 3;

}  // namespace

void Thin::reset()
{
    // Only the line and fill colours are fixed here. The caption colour falls back to the
    // setting's reset value until setColours sets it.
    m_colour = rgb(0xD5, 0xD5, 0xD5);
    m_fillColour = system_colour::kButtonFace;
    m_setting.resetProperties();
}

void Thin::setColours(Colour lines, Colour fill, Colour text)
{
    m_colour = lines;
    m_fillColour = fill;
    m_setting.setTextColour(text);
}

int Thin::getPreferredHeight(const gui::win::FontBase& font, double scale) const
{
    return lineHeight(font) + 2 * scalePixels(kVerticalPadding, scale);
}

void Thin::paintStrip(cairo_t* cr, const Rect& rect)
{
    fillRect(cr, rect, m_fillColour);
}

void Thin::paintCell(cairo_t* cr, const HeaderCell& cell)
{
    const Rect& r = cell.rect;
    if (r.isEmpty())
        return;
    const double scale = paintScale(cr);
    const int one = scalePixels(1, scale);
    setSourceColour(cr, m_colour);
    // At rest, each cell shows only a one-pixel divider at its right edge, shortened by
    // kDividerInset at top and bottom. Any other state frames the whole cell.
    if (cell.state == MouseState::Normal) {
        const int inset = scalePixels(kDividerInset, scale);
        cairo_rectangle(cr, r.right - one, r.top + inset, one, r.height() - 2 * inset);
        cairo_fill(cr);
    } else {
        fillFrame(cr, r, one);
    }
    Rect box{r.left + scalePixels(kCaptionPadding, scale), r.top, r.right - scalePixels(kCaptionPadding, scale), r.bottom};
    // The pressed offset moves only the caption, not the frame.
    if (cell.state == MouseState::Pressed)
        box = box.offset(one, one);
    if (cell.font != nullptr)
        drawTextLine(cr, cell.caption, *cell.font, box, cell.alignment);
}

}  // namespace s::gui::drawer::listheader::win
