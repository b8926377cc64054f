#pragma once

#include "gui/status/CounterData.h"

namespace s::gui::testing {

// A series set up as the program sets up its disk graph's: one value per sample, 1,000 samples,
// top 100, base 0, scaling itself with a minimum top of 1024.
inline void setUpAsDiskSeries(counter::CounterData& series)
{
    series.setValuesPerSample(1);
    series.setCapacity(1000);
    series.setTop(100);
    series.setBase(0);
    series.setAutoScale(true);
    series.setMinimumTop(1024);
}

}  // namespace s::gui::testing
