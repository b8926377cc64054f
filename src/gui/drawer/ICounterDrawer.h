#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "platform/WindowTypes.h"

#include <cstddef>
#include <cstdint>

typedef struct _cairo cairo_t;

namespace s::gui::drawer {

// One series of a counter as its drawer reads it: a ring of samples and how to scale them. The
// counter hands copies taken under each series' lock, so painting holds no lock.
struct CounterSeries {
    const std::int64_t* samples = nullptr;
    std::size_t length = 0;    // the ring's length
    std::size_t position = 0;  // the sample being filled, which is not drawn
    bool autoScale = false;    // the top is the larger of minimumTop and the largest sample drawn
    std::int64_t minimumTop = 100;
    std::int64_t top = 100;
    std::int64_t base = 0;     // the value at the graph's bottom
    bool dotMode = false;      // a mark at each sample's height instead of a column
    bool ownColour = false;
    Colour colour = 0;
};

struct CounterGraph {
    // 0 columns from the bottom, 1 a level bar of the newest sample, 2 columns centred.
    int displayKind = 0;
    const CounterSeries* first = nullptr;
    const CounterSeries* second = nullptr;  // null when the second series is not shown
    bool swapColours = false;
};

// The counter's bar graph: the newest complete sample in the rightmost column, older ones to its
// left, the first series in colour 1 and the second over it in colour 2.
class ICounterDrawer : public IDrawer {
public:
    virtual bool isTransparent() const = 0;
    virtual Colour getBackgroundColour() const = 0;
    virtual Colour getColour1() const = 0;
    virtual Colour getColour2() const = 0;
    virtual void paintGraph(cairo_t* cr, const platform::Rect& area, const CounterGraph& graph) = 0;
};

}  // namespace s::gui::drawer
