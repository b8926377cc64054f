/*
 * Implements the thin look's list box rows: a plain or shaded row ground, the selection as a
 * full-cell fill or a band behind the text, an optional icon square, and one line of text.
 * paintCell lays each cell out from the kInset, kIconSide, kIconTop, kIconGap and kBandPast
 * constants, scaled to the context's paint scale. getCellPadding reports the same horizontal
 * space, so the widget's column measuring agrees with what is painted. Text colours live in the
 * two font settings: the first for rows, the second for selected text.
 */
#include "gui/drawer/ListBoxThin.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/TextLine.h"

#include <cairo.h>

namespace s::gui::drawer::listbox::win {

using platform::Rect;

namespace {

// An icon of any size scaled into the square, with its transparency.
void paintIcon(cairo_t* cr, cairo_surface_t* icon, const Rect& square)
{
    // Icons of any pixel size are accepted, and a zero-sized image is skipped before its size is
    // used as a divisor in the scale below.
    const int width = cairo_image_surface_get_width(icon);
    const int height = cairo_image_surface_get_height(icon);
    if (width <= 0 || height <= 0 || square.isEmpty())
        return;
    // save/restore undoes the clip and transform, so later painting on the same context is
    // unaffected.
    cairo_save(cr);
    cairo_rectangle(cr, square.left, square.top, square.width(), square.height());
    cairo_clip(cr);
    cairo_translate(cr, square.left, square.top);
    // Stretches the image to fill the square exactly. For example, a 32×32 icon in a 13×13 square
    // is drawn at 13/32, about 0.41.
    cairo_scale(cr, static_cast<double>(square.width()) / width, static_cast<double>(square.height()) / height);
    cairo_set_source_surface(cr, icon, 0, 0);
    // A smoothing filter, since most icons are drawn scaled down.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

// Index 0 is the row text setting and index 1 the selected text setting, matching the getters in
// the header.
void Thin::reset()
{
    m_rowBackground = rgb(0xFF, 0xFF, 0xFF);
    m_selectionColour = rgb(0x00, 0x78, 0xD7);
    m_alternateRowBackground = rgb(0xF3, 0xF3, 0xF3);
    for (gui::win::FontSetting& s : m_settings)
        s.resetProperties();
    m_settings[0].setTextColour(rgb(0, 0, 0));
    m_settings[1].setTextColour(rgb(0xFF, 0xFF, 0xFF));
}

// At scale 1 this gives 8 without an icon column, and 8 + 13 + 3 = 24 with one. This is the same
// inset, icon side and gap that paintCell uses.
int Thin::getCellPadding(bool iconColumn, double scale) const
{
    const int insets = 2 * scalePixels(kInset, scale);
    return iconColumn ? insets + scalePixels(kIconSide, scale) + scalePixels(kIconGap, scale) : insets;
}

void Thin::paintBackground(cairo_t* cr, const Rect& rect)
{
    fillRect(cr, rect, m_rowBackground);
}

void Thin::paintCell(cairo_t* cr, const ListCell& cell)
{
    const Rect& r = cell.rect;
    if (r.isEmpty())
        return;
    const double scale = paintScale(cr);
    const auto px = [scale](int n) { return scalePixels(n, scale); };
    // Only odd rows take the alternate colour, and only when the cell asks for shading.
    fillRect(cr, r, cell.alternate && cell.row % 2 != 0 ? m_alternateRowBackground : m_rowBackground);
    // With full-row select, the selection covers the whole cell before anything else is drawn, so
    // the text goes on top of it.
    if (cell.selected && cell.fullRowSelect)
        fillRect(cr, r, m_selectionColour);
    int textLeft = r.left + px(kInset);
    // The text moves past the icon square even when the row has no icon, so text in an icon column
    // stays aligned from row to row.
    if (cell.iconColumn) {
        const Rect square = Rect::fromSize(r.left + px(kInset), r.top + px(kIconTop), px(kIconSide), px(kIconSide));
        if (cell.icon != nullptr)
            paintIcon(cr, cell.icon, square);
        textLeft = square.right + px(kIconGap);
    }
    const Rect box{textLeft, r.top, r.right - px(kInset), r.bottom};
    // With no font, the ground and icon are still painted, but there is no band and no text.
    if (cell.font == nullptr)
        return;
    if (cell.selected && !cell.fullRowSelect) {
        // The band follows the text's laid-out extent and alignment. It runs kBandPast past the
        // right end and is clipped to the cell.
        const Rect text = placeTextLine(cell.text, *cell.font, box, cell.alignment, cell.leftToRight);
        fillRect(cr, Rect{text.left, r.top, text.right + px(kBandPast), r.bottom}.intersect(r), m_selectionColour);
    }
    drawTextLine(cr, cell.text, *cell.font, box, cell.alignment, cell.leftToRight);
}

void Thin::paintInsertionMark(cairo_t* cr, const Rect& row)
{
    // A bar two pixels high at 96 DPI, at the top edge of the target row.
    fillRect(cr, Rect::fromSize(row.left, row.top, row.width(), scalePixels(2, paintScale(cr))), m_selectionColour);
}

}  // namespace s::gui::drawer::listbox::win
