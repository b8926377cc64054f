/*
 * Whole-pixel rectangle helpers that the drawers use with cairo to paint frames, raised or sunken
 * rings, fills and dotted focus rectangles. Each function adds its pieces to the current path and
 * paints them with a single cairo_fill, so where pieces overlap the pixels are filled once.
 * fillFrame and dottedFrame paint with whatever source the caller has set, while fillRing and
 * fillRect set their own colours. The painting functions draw nothing for an empty rectangle.
 */
#include "gui/drawer/Frames.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::drawer {

using platform::Rect;

void fillRing(cairo_t* cr, const Rect& rect, int thickness, Colour topLeft, Colour bottomRight)
{
    // A thickness of zero or less draws nothing and leaves the source colour unchanged.
    if (rect.isEmpty() || thickness <= 0)
        return;
    const int t = thickness;
    setSourceColour(cr, topLeft);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), t);
    cairo_rectangle(cr, rect.left, rect.top, t, rect.height());
    cairo_fill(cr);
    // The bottom and right pieces are filled after the top and left ones, so they cover the
    // top-right and bottom-left corners, and the second colour wins there.
    setSourceColour(cr, bottomRight);
    cairo_rectangle(cr, rect.left, rect.bottom - t, rect.width(), t);
    cairo_rectangle(cr, rect.right - t, rect.top, t, rect.height());
    cairo_fill(cr);
}

void fillRect(cairo_t* cr, const Rect& rect, Colour colour)
{
    setSourceColour(cr, colour);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
}

Rect inset(const Rect& rect, int d)
{
    // No clamping is done; a negative d grows the rectangle instead.
    return {rect.left + d, rect.top + d, rect.right - d, rect.bottom - d};
}

void fillFrame(cairo_t* cr, const Rect& rect, int thickness)
{
    if (rect.isEmpty() || thickness <= 0)
        return;
    // Caps t at half of each side, rounded up, so opposite bars cannot reach past each other.
    // Example: height 3 with thickness 5 gives t = min(5, ..., 2) = 2, and the top and bottom bars
    // cover all three rows between them. The side bars take only the height between the top and
    // bottom bars.
    const int t = std::min({thickness, (rect.width() + 1) / 2, (rect.height() + 1) / 2});
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), t);
    cairo_rectangle(cr, rect.left, rect.bottom - t, rect.width(), t);
    cairo_rectangle(cr, rect.left, rect.top + t, t, rect.height() - 2 * t);
    cairo_rectangle(cr, rect.right - t, rect.top + t, t, rect.height() - 2 * t);
    cairo_fill(cr);
}

void dottedFrame(cairo_t* cr, const Rect& rect, int dot)
{
    if (rect.isEmpty() || dot <= 0)
        return;
    // Every other dot of each edge, starting at the corners, so the pattern meets at them.
    const auto run = [&](int x, int y, int length, bool horizontal) {
        // Dashes start every 2*dot pixels and the last one is cut to what remains. Example: length
        // 5 with dot 2 gives a dash at 0 of length 2 and a dash at 4 of length 1.
        for (int i = 0; i < length; i += 2 * dot) {
            const int n = std::min(dot, length - i);
            if (horizontal)
                cairo_rectangle(cr, x + i, y, n, dot);
            else
                cairo_rectangle(cr, x, y + i, dot, n);
        }
    };
    // The horizontal runs span the full width and the vertical runs the full height, so each
    // corner gets a dot from both edges, painted once by the single fill.
    run(rect.left, rect.top, rect.width(), true);
    run(rect.left, rect.bottom - dot, rect.width(), true);
    run(rect.left, rect.top, rect.height(), false);
    run(rect.right - dot, rect.top, rect.height(), false);
    cairo_fill(cr);
}

}  // namespace s::gui::drawer
