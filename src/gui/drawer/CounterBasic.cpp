/*
 * Paints the counter graph with cairo: an optional background, the first series' columns, then the
 * second series over them in its own colour. Column data comes from readColumns and
 * readSecondColumns into m_first and m_second, which are reused between paints. Display kind 1
 * draws a single level bar instead of columns.
 */
#include "gui/drawer/CounterBasic.h"

#include "gui/base/PaintScale.h"

#include <cairo.h>

namespace s::gui::drawer::counter::win {

using platform::Rect;

void Basic::reset()
{
    m_transparent = true;
    m_backgroundColour = system_colour::kButtonFace;
    m_colour1 = rgb(0x00, 0x99, 0x33);
    m_colour2 = rgb(0xFF, 0xA5, 0x00);
}

void Basic::paintColumns(cairo_t* cr, const Rect& area, const SeriesColumns& series, int column, bool dotMode,
                         bool centred)
{
    const double scale = paintScale(cr);
    const int onePixel = scalePixels(1, scale);
    const int dot = scalePixels(kDotHeight, scale);
    // x starts at the right edge and moves left one column before each rectangle, so column 0
    // covers [right - column, right).
    int x = area.right;
    for (const GraphColumn& c : series.columns) {
        x -= column;
        // A zero-height column is skipped, but x has already moved, so later columns stay in
        // place.
        if (c.height == 0)
            continue;
        // A minimum sample is drawn as one scaled pixel rather than its unscaled height of 1.
        const ColumnSpan span = columnSpan(c.minimum ? onePixel : c.height, area.height(), dotMode, dot, centred);
        if (span.length > 0)
            cairo_rectangle(cr, x, area.top + span.top, column, span.length);
    }
    // All the rectangles are filled by a single fill.
    cairo_fill(cr);
}

void Basic::paintGraph(cairo_t* cr, const Rect& area, const CounterGraph& graph)
{
    if (area.isEmpty() || graph.first == nullptr)
        return;
    if (!m_transparent) {
        setSourceColour(cr, m_backgroundColour);
        cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
        cairo_fill(cr);
    }
    const int column = scalePixels(1, paintScale(cr));
    // One column per scaled pixel: an area 100 pixels wide at scale 2 has 50 columns.
    const int columns = area.width() / column;
    const CounterSeries& first = *graph.first;
    const auto colourOf = [&](const CounterSeries& series, bool isFirst) {
        if (series.ownColour)
            return series.colour;
        // A series' own colour wins. Otherwise the first series gets colour1 and the second
        // colour2, swapped when swapColours is set.
        return (isFirst != graph.swapColours) ? m_colour1 : m_colour2;
    };

    if (graph.displayKind == 1) {
        // A level bar across the area: the newest complete sample's share of the top.
        readColumns(first, 1, area.width(), nullptr, m_first);
        if (m_first.columns.empty() || m_first.columns[0].height == 0)
            return;
        setSourceColour(cr, colourOf(first, true));
        cairo_rectangle(cr, area.left, area.top, m_first.columns[0].height, area.height());
        cairo_fill(cr);
        return;
    }

    const bool centred = graph.displayKind == 2;
    readColumns(first, columns, area.height(), nullptr, m_first);
    setSourceColour(cr, colourOf(first, true));
    paintColumns(cr, area, m_first, column, first.dotMode, centred);
    if (graph.second == nullptr)
        return;
    // The second series is read after the first because its scale top and minimum pruning depend
    // on m_first.
    readSecondColumns(*graph.second, first, m_first, columns, area.height(), m_second);
    setSourceColour(cr, colourOf(*graph.second, false));
    paintColumns(cr, area, m_second, column, graph.second->dotMode, centred);
}

}  // namespace s::gui::drawer::counter::win
