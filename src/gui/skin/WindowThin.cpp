/*
 * Paints a thin skinned window. paintFrame fills the background when opaque, strokes a one-pixel
 * frame whose width follows the paint scale, and fills stepped pixel runs at rounded corners in
 * the frame colour. paintBackground reuses paintFrame by translating to the rectangle and passing
 * a face of that size. region builds the matching window shape as one-row rectangles for each
 * corner row plus one middle band, with each corner's inset computed from a circle. reset restores
 * a white opaque background, a black frame and focus colour, and square corners.
 */
#include "gui/skin/WindowThin.h"

#include "gui/base/PaintScale.h"
#include "gui/drawer/Frames.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace s::gui::drawer::window::win {

using platform::Rect;

namespace {

// The stepped runs of a large round corner, rows 1 to 5 from the corner.
constexpr int kLargeRuns[] = {5, 3, 2, 2, 1};

// Only adds a one-pixel-high rectangle to the current path. paintFrame fills all runs together
// with a single cairo_fill.
void pixelRun(cairo_t* cr, int x, int y, int length)
{
    cairo_rectangle(cr, x, y, length, 1);
}

// How far row y (0 at the rounded edge) of a rounded corner of that ellipse diameter is inset.
int cornerInset(int diameter, int row)
{
    // Worked example for diameter 11, row 0: radius 5.5 and dy 5.0. The square root of 30.25 - 25
    // is about 2.29, so the inset is round(3.21), which is 3. Row 4 gives dy 1.0 and inset 0.
    const double radius = diameter / 2.0;
    const double dy = radius - (row + 0.5);
    if (dy <= 0)
        return 0;
    return static_cast<int>(std::lround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
}

// Square corners give diameter 0, so region emits no corner rows for that end.
int diameterOf(Thin::Corner corner)
{
    switch (corner) {
    case Thin::kSmallRound: return 5;
    case Thin::kLargeRound: return 11;
    default: return 0;
    }
}

}  // namespace

void Thin::reset()
{
    m_background = rgb(255, 255, 255);
    m_opaque = true;
    m_frame = rgb(0, 0, 0);
    m_focus = rgb(0, 0, 0);
    m_top = kSquare;
    m_bottom = kSquare;
}

void Thin::paintFrame(cairo_t* cr, const WindowFace& face)
{
    const int w = face.width;
    const int h = face.height;
    // An empty face paints nothing, not even the background.
    if (w <= 0 || h <= 0)
        return;
    if (m_opaque) {
        setSourceColour(cr, m_background);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    }
    setSourceColour(cr, m_frame);
    fillFrame(cr, Rect::fromSize(0, 0, w, h), scalePixels(1, paintScale(cr)));
    const auto corners = [&](Corner style, bool top) {
        if (style == kSmallRound) {
            // Row 1 is just inside the frame line. Small corners add one 2-pixel run at each side.
            // Large corners step inward over rows 1 to 5, with runs of 5, 3, 2, 2 and 1 pixels.
            const int y = top ? 1 : h - 2;
            pixelRun(cr, 0, y, 2);
            pixelRun(cr, w - 2, y, 2);
        } else if (style == kLargeRound) {
            for (int i = 0; i < 5; ++i) {
                const int y = top ? 1 + i : h - 2 - i;
                pixelRun(cr, 0, y, kLargeRuns[i]);
                pixelRun(cr, w - kLargeRuns[i], y, kLargeRuns[i]);
            }
        }
    };
    corners(m_top, true);
    corners(m_bottom, false);
    // One fill for every corner run of both ends.
    cairo_fill(cr);
}

void Thin::paintBackground(cairo_t* cr, const Rect& rect)
{
    cairo_save(cr);
    cairo_translate(cr, rect.left, rect.top);
    // paintFrame reads only the face's width and height, so the colour and flag given here do not
    // affect the result.
    paintFrame(cr, {rect.width(), rect.height(), m_background, false});
    cairo_restore(cr);
}

void Thin::paintFocus(cairo_t* cr, const Rect& rect)
{
    setSourceColour(cr, m_focus);
    dottedFrame(cr, rect, scalePixels(1, paintScale(cr)));
}

std::vector<Rect> Thin::region(int width, int height) const
{
    if ((m_top == kSquare && m_bottom == kSquare) || width <= 0 || height <= 0)
        return {};
    // height / 2 * 2 rounds the height down to even, so both corners fit. With height 7, a large
    // corner (11) shrinks to 6, which gives 3 rows at each end.
    const int topDiameter = std::min(diameterOf(m_top), height / 2 * 2);
    const int bottomDiameter = std::min(diameterOf(m_bottom), height / 2 * 2);
    const int topRows = topDiameter / 2;
    const int bottomRows = bottomDiameter / 2;
    std::vector<Rect> rects;
    for (int row = 0; row < topRows; ++row) {
        const int inset = cornerInset(topDiameter, row);
        rects.push_back({inset, row, width - inset, row + 1});
    }
    // The middle band is added only when rows remain between the corners. With height 6 and two
    // diameter-6 corners, 6 - 3 is not above 3, so there is no band.
    if (height - bottomRows > topRows)
        rects.push_back({0, topRows, width, height - bottomRows});
    for (int row = 0; row < bottomRows; ++row) {
        const int inset = cornerInset(bottomDiameter, row);
        // Bottom rows mirror the top, counting up from the last row.
        const int y = height - 1 - row;
        rects.push_back({inset, y, width - inset, y + 1});
    }
    return rects;
}

}  // namespace s::gui::drawer::window::win
