/*
 * Computes a popup's rectangle in two steps. It first picks a side of the anchor, which may flip,
 * then clamps the result into the work area.
 */
#include "gui/component/PopupPlacement.h"

#include <algorithm>

namespace s::gui::win {

platform::Rect placePopup(platform::Point anchor, int width, int height, const platform::Rect& work,
                          PopupPlacement placement)
{
    // Negative sizes become zero before any arithmetic.
    width = std::max(0, width);
    height = std::max(0, height);
    const int below = anchor.y;
    const int above = anchor.y - height;
    int y = placement == PopupPlacement::Below ? below : above;
    // Example: anchor y 500, height 200, work area 0 to 600. Below would end at 700, past 600, and
    // above starts at 300, which fits, so y becomes 300.
    if (placement == PopupPlacement::Below && below + height > work.bottom && above >= work.top)
        y = above;
    else if (placement == PopupPlacement::Above && above < work.top && below + height <= work.bottom)
        y = below;
    // Inside the work area; a popup larger than it keeps its top-left corner there.
    const int x = std::max(work.left, std::min(anchor.x, work.right - width));
    // With a work area 0 to 600 and a height of 800, the minimum gives -200 and the maximum raises
    // it to 0.
    y = std::max(work.top, std::min(y, work.bottom - height));
    return platform::Rect::fromSize(x, y, width, height);
}

}  // namespace s::gui::win
