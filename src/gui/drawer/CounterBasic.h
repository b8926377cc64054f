#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/CounterColumns.h"
#include "gui/drawer/ICounterDrawer.h"

namespace s::gui::drawer::counter::win {

// The counter's bar graph: one column per sample (a pixel wide at 96 DPI), from the newest
// complete sample at the right edge leftwards; a sample above the base but too small for a pixel
// still shows one. With display kind 2 the columns are centred, with kind 1 a level bar shows the
// newest sample. A top at or below the base draws nothing for its series.
class Basic final : public ICounterDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    // The mark of a sample in dot mode, at 96 DPI.
    static constexpr int kDotHeight = 5;

    Basic() { reset(); }

    bool isTransparent() const override { return m_transparent; }
    void setTransparent(bool on) { m_transparent = on; }
    Colour getBackgroundColour() const override { return m_backgroundColour; }
    void setBackgroundColour(Colour colour) { m_backgroundColour = colour; }
    Colour getColour1() const override { return m_colour1; }
    void setColour1(Colour colour) { m_colour1 = colour; }
    Colour getColour2() const override { return m_colour2; }
    void setColour2(Colour colour) { m_colour2 = colour; }

    void paintGraph(cairo_t* cr, const platform::Rect& area, const CounterGraph& graph) override;

    const char* getClassName() const override { return "s_gui_drawer_counter_win_Basic"; }
    base::IObject* newInstance() const override { return thread::take<Basic>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    // Fills the columns (newest at the area's right edge) in the current source colour.
    static void paintColumns(cairo_t* cr, const platform::Rect& area, const SeriesColumns& series, int column,
                             bool dotMode, bool centred);

    bool m_transparent = true;
    Colour m_backgroundColour = 0;
    Colour m_colour1 = 0;
    Colour m_colour2 = 0;
    // Kept between paints, so painting allocates nothing once the graph has been drawn.
    SeriesColumns m_first;
    SeriesColumns m_second;
};

}  // namespace s::gui::drawer::counter::win
