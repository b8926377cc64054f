#pragma once

#include "platform/WindowTypes.h"

namespace s::gui::win {

// Where a popup goes against its anchor point: its top-left corner at the anchor (a menu under
// its entry), or its bottom-left corner (a menu over the tray).
enum class PopupPlacement { Below, Above };

// The popup's rectangle: at the anchor as placed, flipped to the anchor's other side when it
// does not fit the work area there but does on that side, and then moved inside the work area
// (its top-left corner wins when it is larger than the work area).
platform::Rect placePopup(platform::Point anchor, int width, int height, const platform::Rect& work,
                          PopupPlacement placement);

}  // namespace s::gui::win
