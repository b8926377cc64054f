/*
 * Paints the flat text field. paintField fills the ground, draws the frame (twice as thick while
 * focused) and hands the inside to paintText, which clips to the text area and draws the
 * selection, the text and the caret. setColours stores the colour set and derives the three font
 * settings' text colours from it, and reset does the same with fixed desktop colours, so
 * getSetting always answers colours that match m_colours.
 */
#include "gui/drawer/TextFieldThin.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/text/FontBase.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <vector>

namespace s::gui::drawer::textfield::win {

using platform::Rect;

namespace {

// The selected part of the line: one rectangle per run it covers (a selection across a change
// of direction has several).
std::vector<Rect> selectionPieces(const TextFieldView& view)
{
    std::vector<Rect> pieces;
    PangoLayoutLine* line = pango_layout_get_line_readonly(view.layout, 0);
    if (line == nullptr)
        return pieces;
    int* ranges = nullptr;
    int count = 0;
    // Pango answers count pairs of start and end x positions in Pango units for the selected range
    // of the first line; a missing line gives no pieces, and the caller then draws the text
    // unselected.
    pango_layout_line_get_x_ranges(line, static_cast<int>(view.selectionStart), static_cast<int>(view.selectionEnd),
                                   &ranges, &count);
    for (int i = 0; i < count; ++i) {
        // PANGO_PIXELS rounds Pango units (1024 per pixel) to pixels: a range of 10240 to 20480
        // with origin.x 5 gives a piece from 15 to 25, as tall as the text area.
        const int left = view.origin.x + PANGO_PIXELS(ranges[2 * i]);
        const int right = view.origin.x + PANGO_PIXELS(ranges[2 * i + 1]);
        pieces.push_back(Rect{left, view.textArea.top, right, view.textArea.bottom});
    }
    // Pango allocated the ranges array; it is freed once the pieces have been copied out.
    g_free(ranges);
    return pieces;
}

void addRectangles(cairo_t* cr, const std::vector<Rect>& rects)
{
    for (const Rect& r : rects)
        cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
}

void showLayout(cairo_t* cr, const TextFieldView& view, Colour colour)
{
    setSourceColour(cr, colour);
    cairo_move_to(cr, view.origin.x, view.origin.y);
    pango_cairo_show_layout(cr, view.layout);
}

// Inside the frame: the selection (while the field has the keyboard), the text or the
// placeholder in the view's font colour, the selected part again in selectedText, the caret.
void paintText(cairo_t* cr, const TextFieldView& view, Colour selection, Colour selectedText, Colour caret)
{
    const Rect& area = view.textArea;
    // Without a font there is no text colour to draw in, so nothing is drawn, not even the caret.
    if (area.isEmpty() || view.font == nullptr)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    if (view.layout != nullptr) {
        // The selection shows only with the keyboard, never over the placeholder, and only for a
        // non-empty range (end past start).
        const bool selected = view.focused && !view.placeholder && view.selectionEnd > view.selectionStart;
        const std::vector<Rect> pieces = selected ? selectionPieces(view) : std::vector<Rect>{};
        if (pieces.empty()) {
            showLayout(cr, view, view.font->getTextColour());
        } else {
            addRectangles(cr, pieces);
            setSourceColour(cr, selection);
            cairo_fill(cr);
            // The text inside the selection in its colour, and outside it in the font's.
            cairo_save(cr);
            addRectangles(cr, pieces);
            cairo_clip(cr);
            showLayout(cr, view, selectedText);
            cairo_restore(cr);
            // The area's rectangle plus the pieces under the even-odd rule clips to the area minus
            // the selection, so this pass paints the unselected text without painting over the
            // selected glyphs.
            cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
            addRectangles(cr, pieces);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
            showLayout(cr, view, view.font->getTextColour());
        }
    }
    // The caret is filled after the clip is restored, so it is not limited to the text area.
    cairo_restore(cr);
    if (!view.caret.isEmpty())
        fillRect(cr, view.caret, caret);
}

}  // namespace

void Thin::reset()
{
    // The settings' properties are reset first, and setColours then sets their text colours on the
    // fresh settings.
    for (gui::win::FontSetting& s : m_settings)
        s.resetProperties();
    TextFieldColours desktop;
    desktop.ground = rgb(0xFF, 0xFF, 0xFF);
    desktop.text = rgb(0, 0, 0);
    desktop.frame = rgb(0x7A, 0x7A, 0x7A);
    desktop.focusFrame = rgb(0x00, 0x78, 0xD7);
    desktop.selection = rgb(0x00, 0x78, 0xD7);
    desktop.selectedText = rgb(0xFF, 0xFF, 0xFF);
    desktop.disabledGround = system_colour::kButtonFace;
    desktop.disabledText = system_colour::kGrayText;
    setColours(desktop);
}

void Thin::setColours(const TextFieldColours& colours)
{
    m_colours = colours;
    m_settings[static_cast<std::size_t>(FontRole::Normal)].setTextColour(colours.text);
    // The placeholder colour is recomputed from text and ground on every call, so it follows any
    // new colour set.
    m_settings[static_cast<std::size_t>(FontRole::Placeholder)].setTextColour(halfway(colours.text, colours.ground));
    m_settings[static_cast<std::size_t>(FontRole::Disabled)].setTextColour(colours.disabledText);
}

int Thin::getInset(double scale) const
{
    return scalePixels(kInset, scale);
}

void Thin::paintField(cairo_t* cr, const TextFieldView& view)
{
    const Rect& r = view.rect;
    if (r.isEmpty())
        return;
    // One device pixel at the paint scale; the focused frame takes two of them so the focus colour
    // covers both rings.
    const int one = scalePixels(1, paintScale(cr));
    fillRect(cr, r, view.enabled ? m_colours.ground : m_colours.disabledGround);
    setSourceColour(cr, view.focused ? m_colours.focusFrame : m_colours.frame);
    fillFrame(cr, r, view.focused ? 2 * one : one);
    // The caret is painted in m_colours.text, not in the font setting's colour.
    paintText(cr, view, m_colours.selection, m_colours.selectedText, m_colours.text);
}

}  // namespace s::gui::drawer::textfield::win
