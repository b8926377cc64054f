#pragma once

#include <cstddef>
#include <cstdint>

namespace s::gui::listbox2 {

// Every step-th code point from first to last folds to itself plus delta. Sorted by first, runs
// do not overlap.
struct FoldRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t step;
};

extern const FoldRun kFoldRuns[];
extern const std::size_t kFoldRunCount;

}  // namespace s::gui::listbox2
