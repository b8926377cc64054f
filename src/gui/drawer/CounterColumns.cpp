/*
 * Turns a ring buffer of samples into graph columns. indexBefore steps back from the slot being
 * filled. drawnSampleCount, seriesTop and sampleHeight give the number of samples drawn, the
 * scale's top and each column's height. readColumns combines them into a SeriesColumns.
 * readSecondColumns reuses the first series' top and columns, and columnSpan places a column's
 * height within the area.
 */
#include "gui/drawer/CounterColumns.h"

#include <algorithm>

namespace s::gui::drawer {

namespace {

// A 128-bit type holds (sample - base) × extent for any 64-bit inputs.
__extension__ using Wide = __int128;

// The ring index of the k-th sample before the one being filled.
std::size_t indexBefore(const CounterSeries& series, std::size_t k)
{
    // Length must be non-zero; callers reach this only when it is. For example, length 5 and
    // position 7 give the filled slot 2, so k = 0, 1, 2 map to 1, 0, 4.
    return (series.position % series.length + series.length - 1 - k % series.length) % series.length;
}

}  // namespace

int sampleHeight(std::int64_t sample, std::int64_t base, std::int64_t top, int extent, bool* minimum)
{
    if (minimum != nullptr)
        *minimum = false;
    if (extent <= 0 || top <= base || sample <= base)
        return 0;
    // For example, sample 50, base 0, top 200 and extent 40 give 10. Sample 1 with top 1000 gives
    // 0, which becomes a minimum of 1.
    const Wide height = (Wide{sample} - base) * extent / (Wide{top} - base);
    if (height == 0) {
        if (minimum != nullptr)
            *minimum = true;
        return 1;
    }
    return height >= extent ? extent : static_cast<int>(height);
}

std::size_t drawnSampleCount(std::size_t ringLength, int columns)
{
    if (ringLength == 0 || columns <= 0)
        return 0;
    // One slot is excluded because it is being filled, so a ring of length 1 draws nothing.
    return std::min(static_cast<std::size_t>(columns), ringLength - 1);
}

const GraphColumn* SeriesColumns::columnAtRingIndex(std::size_t ringIndex) const
{
    if (length == 0 || ringIndex >= length)
        return nullptr;
    // The inverse of indexBefore: k = (position - 1 - ringIndex) mod length.
    const std::size_t k = (position + length - 1 - ringIndex) % length;
    return k < columns.size() ? &columns[k] : nullptr;
}

std::int64_t seriesTop(const CounterSeries& series, std::size_t count)
{
    if (!series.autoScale)
        return series.top;
    std::int64_t top = series.minimumTop;
    if (series.samples == nullptr || series.length == 0)
        return top;
    // The scale also covers the sample being filled, even though that sample is not drawn.
    top = std::max(top, series.samples[series.position % series.length]);
    for (std::size_t k = 0; k < count; ++k)
        top = std::max(top, series.samples[indexBefore(series, k)]);
    return top;
}

void readColumns(const CounterSeries& series, int columns, int height, const std::int64_t* scaleTop,
                 SeriesColumns& out)
{
    out.columns.clear();
    // A series with null samples is treated as an empty ring, so no samples are read.
    out.length = series.samples != nullptr ? series.length : 0;
    out.position = out.length == 0 ? 0 : series.position % out.length;
    const std::size_t count = drawnSampleCount(out.length, columns);
    out.top = scaleTop != nullptr ? *scaleTop : seriesTop(series, count);
    out.columns.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        GraphColumn& c = out.columns[k];
        c.ringIndex = indexBefore(series, k);
        c.sample = series.samples[c.ringIndex];
        c.height = sampleHeight(c.sample, series.base, out.top, height, &c.minimum);
    }
}

void readSecondColumns(const CounterSeries& second, const CounterSeries& first, const SeriesColumns& firstColumns,
                       int columns, int height, SeriesColumns& out)
{
    // The top is always passed in, so the second series never scales itself here: it uses the
    // first's top when the first autoscales, else its own top field.
    readColumns(second, columns, height, first.autoScale ? &firstColumns.top : &second.top, out);
    for (GraphColumn& c : out.columns) {
        if (!c.minimum)
            continue;
        const GraphColumn* under = firstColumns.columnAtRingIndex(c.ringIndex);
        // A minimum pixel is dropped when its sample is below the first series' sample at the same
        // ring index.
        if (under != nullptr && c.sample < under->sample) {
            c.height = 0;
            c.minimum = false;
        }
    }
}

ColumnSpan columnSpan(int columnHeight, int areaHeight, bool dotMode, int dotHeight, bool centred)
{
    const int area = std::max(0, areaHeight);
    const int height = std::clamp(columnHeight, 0, area);
    // For example, in an area 40 high, a 10-pixel column starts at row 30 at the bottom, or at row
    // 15 when centred.
    const int top = centred ? (area - height) / 2 : area - height;
    // In dot mode, only the column's top dotHeight pixels are drawn, never more than the column's
    // height.
    return {top, dotMode ? std::min(std::max(0, dotHeight), height) : height};
}

}  // namespace s::gui::drawer
