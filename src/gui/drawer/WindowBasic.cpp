/*
 * Paints the window without a skin: paintFrame fills the whole face with its background and, for a
 * client edge, draws two nested rings, each one scaled pixel thick and each with its own shadow
 * and light colours. The background, the focus frame and the colours answered are fixed.
 */
#include "gui/drawer/WindowBasic.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"

#include <cairo.h>

namespace s::gui::drawer::window::win {

using platform::Rect;

namespace {

constexpr Colour kOuterShadow = rgb(160, 160, 160);
constexpr Colour kInnerShadow = rgb(105, 105, 105);
constexpr Colour kOuterLight = rgb(255, 255, 255);
constexpr Colour kInnerLight = rgb(227, 227, 227);

}  // namespace

void Basic::paintFrame(cairo_t* cr, const WindowFace& face)
{
    // A face of zero or negative size paints nothing, not even its background.
    if (face.width <= 0 || face.height <= 0)
        return;
    setSourceColour(cr, face.background);
    cairo_rectangle(cr, 0, 0, face.width, face.height);
    cairo_fill(cr);
    if (!face.clientEdge)
        return;
    // t is one device pixel at the paint scale, and the inner ring lies t inside the outer, so the
    // edge is 2t wide, kClientEdge at a scale of 1.
    const int t = scalePixels(1, paintScale(cr));
    const Rect outer = Rect::fromSize(0, 0, face.width, face.height);
    fillRing(cr, outer, t, kOuterShadow, kOuterLight);
    fillRing(cr, inset(outer, t), t, kInnerShadow, kInnerLight);
}

void Basic::paintBackground(cairo_t* cr, const Rect& rect)
{
    fillRect(cr, rect, getBackgroundColour());
}

void Basic::paintFocus(cairo_t* cr, const Rect& rect)
{
    // The focus rectangle is a dotted frame one scaled pixel wide.
    setSourceColour(cr, rgb(0, 0, 0));
    dottedFrame(cr, rect, scalePixels(1, paintScale(cr)));
}

Colour Basic::getBackgroundColour() const
{
    return system_colour::kButtonFace;
}

Colour Basic::getFrameColour() const
{
    return kInnerShadow;
}

}  // namespace s::gui::drawer::window::win
