#pragma once

#include "gui/status/CounterData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The counter graph's arithmetic: which samples are drawn, the scale they are drawn in, and the
// height of each column, apart from any painting.
namespace s::gui::counter {

// How a counter shows its series.
enum class DisplayKind {
    Columns = 0,   // one column per sample, from the bottom
    Level = 1,     // one horizontal bar: the newest sample's share of the top
    Centred = 2,   // one column per sample, centred vertically
};

// The height in pixels of a sample in an extent of extent pixels between base and top:
// (sample - base) × extent / (top - base), truncated, at most extent; a sample above base that
// would get no pixel gets one (minimum is then set). 0 when the sample is at or below base, and
// when top is at or below base (such a scale shows nothing). Exact over all 64-bit values.
int sampleHeight(std::int64_t sample, std::int64_t base, std::int64_t top, int extent, bool* minimum = nullptr);

// One drawn column; columns are kept newest first, so column k stands at x = width - 1 - k.
struct GraphColumn {
    std::int64_t sample = 0;
    std::size_t ringIndex = 0;
    int height = 0;        // 0: nothing drawn
    bool minimum = false;  // a sample too small for a pixel, drawn as one
};

// What the graph drew of one series.
struct SeriesColumns {
    std::vector<GraphColumn> columns;
    std::int64_t top = 0;  // the scale's top used
    std::int64_t base = 0;
    bool autoScale = false;
    bool dotMode = false;
    bool ownColour = false;
    Colour colour = 0;
    std::size_t position = 0;
    std::size_t length = 0;

    // The column that shows the sample at ring index, null when that sample is not drawn.
    const GraphColumn* columnAtRingIndex(std::size_t ringIndex) const;
};

// The number of samples drawn in a graph width pixels wide: one per pixel column, at most the
// ring's length less the sample being filled.
std::size_t drawnSampleCount(std::size_t ringLength, int width);

// Reads a series under its lock into out (whose storage is reused): the samples before the one
// being filled, newest first, for at most width columns, each with its height in a graph height
// pixels high. The top is the series' own, or with autoScale the larger of its minimum top and
// the largest sample drawn or being filled; a given scaleTop replaces both.
void readSeries(const CounterData& series, int width, int height, const std::int64_t* scaleTop, SeriesColumns& out);

// The second series of a graph is drawn over the first in the first's scale when that one scales
// itself; its one-pixel minimum columns stay only where its sample is not below the first's at
// the same ring index.
void readSecondSeries(const CounterData& series, const SeriesColumns& first, int width, int height,
                      SeriesColumns& out);

// The rows a column occupies in an area height pixels high: from top, length pixels.
struct ColumnSpan {
    int top = 0;
    int length = 0;
};
constexpr int kDotHeight = 5;
ColumnSpan columnSpan(int columnHeight, int areaHeight, bool dotMode, DisplayKind kind);

}  // namespace s::gui::counter
