#pragma once

namespace s::gui::win {

// Where a column lies across the list (and its header), in the list's pixels with the
// horizontal scroll applied; in display order. The last column reaches the list's right edge:
// its right is at least that edge, its naturalRight is where its width ends.
struct ColumnSpan {
    int column = 0;
    int left = 0;
    int right = 0;
    int naturalRight = 0;
};

}  // namespace s::gui::win
