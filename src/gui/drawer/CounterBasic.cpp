#include "gui/drawer/CounterBasic.h"

#include "gui/base/PaintScale.h"

#include <cairo.h>

#include <algorithm>

namespace s::gui::drawer::counter::win {

using platform::Rect;

namespace {

// The index of the sample i steps before the one being filled, wrapping in the ring.
std::size_t before(const CounterSeries& series, std::size_t i)
{
    return (series.position + series.length - 1 - i % series.length) % series.length;
}

// How many columns the graph shows of the series: at most one per column width, and never the
// sample being filled.
std::size_t columnsOf(const CounterSeries& series, int width, int column)
{
    if (series.samples == nullptr || series.length < 2 || column <= 0 || width <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(width / column), series.length - 1);
}

// The graph's top for a series: its top, or with auto-scale the larger of its minimum top and
// the largest sample drawn (the one being filled included).
std::int64_t topOf(const CounterSeries& series, std::size_t columns)
{
    if (!series.autoScale)
        return series.top;
    std::int64_t top = series.minimumTop;
    if (series.samples != nullptr && series.length > 0) {
        top = std::max(top, series.samples[series.position % series.length]);
        for (std::size_t i = 0; i < columns; ++i)
            top = std::max(top, series.samples[before(series, i)]);
    }
    return top;
}

// A sample's height in pixels of a graph height pixels high, truncated; 64-bit products can
// overflow, so the division is done in long double.
int heightOf(std::int64_t sample, std::int64_t base, std::int64_t top, int height)
{
    if (sample <= base)
        return 0;
    const long double share = static_cast<long double>(sample - base) / static_cast<long double>(top - base);
    return static_cast<int>(std::min<long double>(share * height, height));
}

}  // namespace

void Basic::reset()
{
    m_transparent = true;
    m_backgroundColour = system_colour::kButtonFace;
    m_colour1 = rgb(0x00, 0x99, 0x33);
    m_colour2 = rgb(0xFF, 0xA5, 0x00);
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
    const double scale = paintScale(cr);
    const int column = scalePixels(1, scale);
    const int onePixel = scalePixels(1, scale);
    const int dot = scalePixels(kDotHeight, scale);
    const CounterSeries& first = *graph.first;
    const std::size_t firstColumns = columnsOf(first, area.width(), column);
    const std::int64_t firstTop = topOf(first, firstColumns);

    const auto colourOf = [&](const CounterSeries& series, bool isFirst) {
        if (series.ownColour)
            return series.colour;
        return (isFirst != graph.swapColours) ? m_colour1 : m_colour2;
    };
    // One column from the bottom (centred with kind 2), or the dot at its top in dot mode.
    const auto bar = [&](int x, int h, bool dotMode) {
        const int top = graph.displayKind == 2 ? area.top + (area.height() - h) / 2 : area.bottom - h;
        if (dotMode && h > dot)
            cairo_rectangle(cr, x, top, column, dot);
        else
            cairo_rectangle(cr, x, top, column, h);
    };

    if (graph.displayKind == 1) {
        // A level bar across the area: the newest complete sample's share of the top.
        if (first.samples == nullptr || first.length < 2 || firstTop <= first.base)
            return;
        const int width = heightOf(first.samples[before(first, 0)], first.base, firstTop, area.width());
        setSourceColour(cr, colourOf(first, true));
        cairo_rectangle(cr, area.left, area.top, width, area.height());
        cairo_fill(cr);
        return;
    }

    if (firstTop > first.base) {
        setSourceColour(cr, colourOf(first, true));
        for (std::size_t i = 0; i < firstColumns; ++i) {
            const std::int64_t sample = first.samples[before(first, i)];
            int h = heightOf(sample, first.base, firstTop, area.height());
            if (h == 0 && sample > first.base)
                h = onePixel;
            if (h > 0)
                bar(area.right - static_cast<int>(i + 1) * column, h, first.dotMode);
        }
        cairo_fill(cr);
    }

    if (graph.second == nullptr)
        return;
    const CounterSeries& second = *graph.second;
    const std::size_t secondColumns = columnsOf(second, area.width(), column);
    const std::int64_t secondTop = first.autoScale ? firstTop : second.top;
    if (secondTop <= second.base)
        return;
    setSourceColour(cr, colourOf(second, false));
    for (std::size_t i = 0; i < secondColumns; ++i) {
        const std::size_t index = before(second, i);
        const std::int64_t sample = second.samples[index];
        int h = heightOf(sample, second.base, secondTop, area.height());
        // The one-pixel minimum only where the second series is not below the first at that
        // place of the ring.
        const bool belowFirst = first.samples != nullptr && index < first.length && sample < first.samples[index];
        if (h == 0 && sample > second.base && !belowFirst)
            h = onePixel;
        if (h > 0)
            bar(area.right - static_cast<int>(i + 1) * column, h, second.dotMode);
    }
    cairo_fill(cr);
}

}  // namespace s::gui::drawer::counter::win
