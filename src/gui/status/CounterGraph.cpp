/*
 * Holds the graph arithmetic, with no drawing. readSeries reads the scale and the drawn samples,
 * newest first, under the series' read lock, then computes column heights outside it with
 * sampleHeight. readSecondSeries reuses the first series' top when that one autoscales, and drops
 * second-series minimum pixels where the first series' sample at the same ring index is larger,
 * found through columnAtRingIndex. columnSpan then places each column vertically.
 */
#include "gui/status/CounterGraph.h"

#include <algorithm>

namespace s::gui::counter {

namespace {

__extension__ using Wide = __int128;

}  // namespace

int sampleHeight(std::int64_t sample, std::int64_t base, std::int64_t top, int extent, bool* minimum)
{
    if (minimum != nullptr)
        *minimum = false;
    if (extent <= 0 || top <= base || sample <= base)
        return 0;
    // The 128-bit product cannot overflow. For base 0, top 100 and extent 20, sample 30 gives 600
    // / 100 = 6. Sample 4 gives 80 / 100 = 0, which becomes 1 with minimum set.
    const Wide height = (Wide{sample} - base) * extent / (Wide{top} - base);
    if (height == 0) {
        if (minimum != nullptr)
            *minimum = true;
        return 1;
    }
    return height >= extent ? extent : static_cast<int>(height);
}

const GraphColumn* SeriesColumns::columnAtRingIndex(std::size_t ringIndex) const
{
    if (length == 0 || ringIndex >= length)
        return nullptr;
    // Column k shows ring index position - 1 - k (wrapping).
    const std::size_t k = (position + length - 1 - ringIndex) % length;
    return k < columns.size() ? &columns[k] : nullptr;
}

std::size_t drawnSampleCount(std::size_t ringLength, int width)
{
    if (ringLength == 0 || width <= 0)
        return 0;
    // Subtracting 1 leaves out the sample being filled. A ring of 10 in 4 pixels draws 4 samples,
    // and a ring of 1 draws none.
    return std::min(static_cast<std::size_t>(width), ringLength - 1);
}

void readSeries(const CounterData& series, int width, int height, const std::int64_t* scaleTop, SeriesColumns& out)
{
    out.columns.clear();
    series.read([&](const CounterData::State& s) {
        out.base = s.base;
        out.autoScale = s.autoScale;
        out.dotMode = s.dotMode;
        out.ownColour = s.ownColour;
        out.colour = s.colour;
        out.length = s.samples.size();
        // The modulo keeps a stale position inside the ring.
        out.position = out.length == 0 ? 0 : s.position % out.length;
        const std::size_t count = drawnSampleCount(out.length, width);
        out.columns.resize(count);
        // Starting from the sample being filled lets autoScale count it, even though it is not
        // drawn. With an empty ring, count is 0 and the modulo loop never runs.
        std::int64_t largest = out.length == 0 ? s.base : s.samples[out.position];
        for (std::size_t k = 0; k < count; ++k) {
            GraphColumn& c = out.columns[k];
            c.ringIndex = (out.position + out.length - 1 - k) % out.length;
            c.sample = s.samples[c.ringIndex];
            largest = std::max(largest, c.sample);
        }
        if (scaleTop != nullptr)
            out.top = *scaleTop;
        else
            out.top = s.autoScale ? std::max(s.minimumTop, largest) : s.top;
    });
    // Heights are computed after the lock is released.
    for (GraphColumn& c : out.columns)
        c.height = sampleHeight(c.sample, out.base, out.top, height, &c.minimum);
}

void readSecondSeries(const CounterData& series, const SeriesColumns& first, int width, int height,
                      SeriesColumns& out)
{
    // When the first series has a fixed scale, the second keeps its own top or autoscale.
    readSeries(series, width, height, first.autoScale ? &first.top : nullptr, out);
    for (GraphColumn& c : out.columns) {
        if (!c.minimum)
            continue;
        const GraphColumn* under = first.columnAtRingIndex(c.ringIndex);
        if (under != nullptr && c.sample < under->sample) {
            c.height = 0;
            c.minimum = false;
        }
    }
}

ColumnSpan columnSpan(int columnHeight, int areaHeight, bool dotMode, DisplayKind kind)
{
    const int height = std::clamp(columnHeight, 0, std::max(0, areaHeight));
    // Centred splits the spare rows. For area 20 and height 7, the top is 6, and the other kinds
    // put it at 13. Dot mode draws at most kDotHeight rows from the column's top.
    const int top = kind == DisplayKind::Centred ? (areaHeight - height) / 2 : areaHeight - height;
    return {top, dotMode ? std::min(kDotHeight, height) : height};
}

}  // namespace s::gui::counter
