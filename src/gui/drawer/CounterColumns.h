#pragma once

#include "gui/drawer/ICounterDrawer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The counter graph's arithmetic apart from any painting: which samples of a series are drawn,
// the top of the scale they are drawn in, and each column's height.
namespace s::gui::drawer {

// The height in pixels of a sample in an extent of extent pixels between base and top:
// (sample - base) × extent / (top - base), truncated, at most extent; a sample above base that
// would get no pixel gets one (minimum is then set). 0 when the sample is at or below base, and
// when top is at or below base (such a scale shows nothing). Exact over all 64-bit values.
int sampleHeight(std::int64_t sample, std::int64_t base, std::int64_t top, int extent, bool* minimum = nullptr);

// The number of samples drawn in columns columns: one per column, at most the ring's length less
// the sample being filled.
std::size_t drawnSampleCount(std::size_t ringLength, int columns);

// One drawn column; columns are kept newest first, so column k is the k-th from the right.
struct GraphColumn {
    std::int64_t sample = 0;
    std::size_t ringIndex = 0;
    int height = 0;        // 0: nothing drawn
    bool minimum = false;  // a sample too small for a pixel, drawn as one
};

// What the graph draws of one series.
struct SeriesColumns {
    std::vector<GraphColumn> columns;
    std::int64_t top = 0;  // the scale's top used
    std::size_t position = 0;
    std::size_t length = 0;

    // The column that shows the sample at ring index, null when that sample is not drawn.
    const GraphColumn* columnAtRingIndex(std::size_t ringIndex) const;
};

// The graph's top for a series drawing count samples: its top, or with autoScale the larger of
// its minimum top and the largest sample drawn or being filled.
std::int64_t seriesTop(const CounterSeries& series, std::size_t count);

// The columns of a series in a graph of columns columns and height pixels (out's storage is
// reused): the samples before the one being filled, newest first, each with its height. A given
// scaleTop replaces the series' own top.
void readColumns(const CounterSeries& series, int columns, int height, const std::int64_t* scaleTop,
                 SeriesColumns& out);

// The second series is drawn over the first in the first's scale when the first scales itself,
// else up to its own top; its one-pixel minimum columns stay only where its sample is not below the
// first's at the same ring index.
void readSecondColumns(const CounterSeries& second, const CounterSeries& first, const SeriesColumns& firstColumns,
                       int columns, int height, SeriesColumns& out);

// The rows a column occupies in an area height pixels high: from top, length pixels. A dot is
// the top dotHeight pixels of the column; centred columns stand in the middle of the area.
struct ColumnSpan {
    int top = 0;
    int length = 0;
};
ColumnSpan columnSpan(int columnHeight, int areaHeight, bool dotMode, int dotHeight, bool centred);

}  // namespace s::gui::drawer
