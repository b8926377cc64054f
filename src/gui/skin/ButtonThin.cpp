/*
 * Paints one button face in order: the pushed fill, a frame whose style follows the mouse state,
 * an extra ring for an enabled default button, then a glyph or the caption in a content area inset
 * by two scaled pixels. The frame colour takes disabled over pushed over normal, and glyphs are
 * drawn in that same colour.
 */
#include "gui/skin/ButtonThin.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"
#include "gui/drawer/Glyphs.h"

#include <cairo.h>

namespace s::gui::drawer::button::win {

using platform::Rect;

void Thin::reset()
{
    // reset puts back the default colours and font settings, turns shading off and centres
    // captions, so an instance that is used again draws single-ring frames until it is configured
    // again.
    m_normal = m_pushed = rgb(0, 0, 0);
    m_disabled = rgb(0xAA, 0xAA, 0xAA);
    m_pushedFill = rgb(0xB0, 0xB0, 0xB0);
    for (gui::win::FontSetting& s : m_settings)
        s.resetProperties();
    m_pressOffset = true;
    m_border.setShading(false);
    m_text.reset();
    m_text.setCentring(true);
}

void Thin::setColours(Colour normal, Colour disabled, Colour pushed, Colour pushedFill)
{
    m_normal = normal;
    m_disabled = disabled;
    m_pushed = pushed;
    m_pushedFill = pushedFill;
}

void Thin::drawButton(cairo_t* cr, const ButtonFace& face)
{
    const Rect& r = face.rect;
    if (r.isEmpty())
        return;
    const double scale = paintScale(cr);
    const int one = scalePixels(1, scale);
    MouseState state = face.mouseState;
    // A pushed button swaps hover and pressed: hovering it draws a sunken frame, pressing it draws
    // a raised one, and the content offset below follows the swapped state.
    if (face.pushed) {
        if (state == MouseState::Hover)
            state = MouseState::Pressed;
        else if (state == MouseState::Pressed)
            state = MouseState::Hover;
        // The fill stays inside the outer scaled pixel, where the frame drawn next goes.
        fillRect(cr, inset(r, one), m_pushedFill);
    }
    const Colour frame = !face.enabled ? m_disabled : (face.pushed ? m_pushed : m_normal);
    if (state == MouseState::Hover)
        m_border.draw(cr, r, frame, BorderDrawer::Style::Raised);
    else if (state == MouseState::Pressed)
        m_border.draw(cr, r, frame, BorderDrawer::Style::Pressed);
    else if (face.drawerFlag)
        m_border.draw(cr, r, frame, BorderDrawer::Style::Raised);
    else if (face.fourthFlag)
        m_border.draw(cr, r, frame, BorderDrawer::Style::Flat);
    // The default button of its window (the one Enter presses at first) has a second ring.
    if (face.isDefault && face.enabled)
        fillRing(cr, inset(r, m_border.isShading() ? 2 * one : one), one, frame, frame);

    Rect content = inset(r, scalePixels(2, scale));
    // With the press offset on, hover lifts the content one scaled pixel up and left, and pressed
    // moves it one down and right; the normal state is not moved.
    if (m_pressOffset && state == MouseState::Hover)
        content = content.offset(-one, -one);
    else if (m_pressOffset && state == MouseState::Pressed)
        content = content.offset(one, one);
    if (isGlyph(face.text)) {
        drawGlyph(cr, face.text, content, frame);
        return;
    }
    if (face.font != nullptr)
        m_text.draw(cr, face.text, *face.font, content);
}

}  // namespace s::gui::drawer::button::win
