/*
 * Paints a button without a skin using cairo. A face whose text is "#Resizer" becomes the size
 * grip. Any other face gets a fill and a one-pixel frame chosen from its state, then a glyph or
 * centred text inside a two-pixel inset. All 96-DPI measures are scaled by the context's paint
 * scale. reset, which the constructor also calls, restores the font settings and turns on the text
 * drawer's centring.
 */
#include "gui/drawer/ButtonBasic.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/PlainLook.h"
#include "gui/drawer/Glyphs.h"

#include <cairo.h>

namespace s::gui::drawer::button::win {

using platform::Rect;

namespace {

constexpr Colour kFace = rgb(225, 225, 225);
constexpr Colour kBorder = rgb(173, 173, 173);
constexpr Colour kHotFace = rgb(229, 241, 251);
constexpr Colour kPressedFace = rgb(204, 228, 247);
constexpr Colour kPressedBorder = rgb(0, 84, 153);
constexpr Colour kDisabledBorder = rgb(191, 191, 191);
constexpr Colour kGripLight = rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kGripGrey = rgb(0xB8, 0xB5, 0xA1);

constexpr std::string_view kGripGlyph = "#Resizer";

// Six light squares of 2 × 2 pixels in the corner, each with a grey one a pixel up and left of
// it: the classic diagonal grip.
void paintGrip(cairo_t* cr, const Rect& r, double scale)
{
    const auto px = [scale](int n) { return scalePixels(n, scale); };
    const int side = px(2);
    // Offsets of the squares from the bottom-right corner in 96-DPI pixels, read as (dx, dy).
    const std::pair<int, int> fromCorner[] = {{3, 11}, {3, 7}, {7, 7}, {3, 3}, {7, 3}, {11, 3}};
    setSourceColour(cr, kGripGrey);
    // Grey squares go down first, one pixel up and left; the light squares drawn over them leave a
    // grey edge at the top and left of each.
    for (const auto& [dx, dy] : fromCorner)
        cairo_rectangle(cr, r.right - px(dx) - px(1), r.bottom - px(dy) - px(1), side, side);
    cairo_fill(cr);
    setSourceColour(cr, kGripLight);
    for (const auto& [dx, dy] : fromCorner)
        cairo_rectangle(cr, r.right - px(dx), r.bottom - px(dy), side, side);
    cairo_fill(cr);
}

}  // namespace

Basic::Basic()
{
    reset();
}

void Basic::reset()
{
    plain::resetSettings(m_settings, static_cast<std::size_t>(FontRole::Disabled));
    m_text.reset();
    m_text.setCentring(true);
}

void Basic::drawButton(cairo_t* cr, const ButtonFace& face)
{
    const Rect& r = face.rect;
    if (r.isEmpty())
        return;
    const double scale = paintScale(cr);
    if (face.text == kGripGlyph) {
        paintGrip(cr, r, scale);
        return;
    }
    Colour fill = kFace;
    // Disabled takes precedence over pressed, and pressed over hover. An idle default button has
    // the hot frame colour.
    Colour border = face.isDefault ? plain::kHotFrame : kBorder;
    if (!face.enabled) {
        border = kDisabledBorder;
    } else if (face.mouseState == MouseState::Pressed || face.pushed) {
        fill = kPressedFace;
        border = kPressedBorder;
    } else if (face.mouseState == MouseState::Hover) {
        fill = kHotFace;
        border = plain::kHotFrame;
    }
    setSourceColour(cr, fill);
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_fill(cr);
    setSourceColour(cr, border);
    fillFrame(cr, r, scalePixels(1, scale));
    // At scale 2, the frame is 2 pixels and the content inset is 4 pixels on each side.
    const Rect content = inset(r, scalePixels(2, scale));
    if (isGlyph(face.text)) {
        // Without a font, a glyph is drawn in black.
        drawGlyph(cr, face.text, content, face.font != nullptr ? face.font->getTextColour() : rgb(0, 0, 0));
        return;
    }
    // Without a font, no text is drawn.
    if (face.font != nullptr)
        m_text.draw(cr, face.text, *face.font, content);
}

}  // namespace s::gui::drawer::button::win
