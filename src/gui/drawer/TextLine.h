#pragma once

#include "platform/WindowTypes.h"

#include <string_view>

typedef struct _cairo cairo_t;

namespace s::gui::win {
class FontBase;
}

namespace s::gui::drawer {

// Column and caption alignment: 0 left, 1 centre, 2 right.
enum Alignment { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// Draws text on one line in the font's colour, vertically centred in box, placed by alignment
// and ended by an ellipsis where it does not fit; nothing is drawn outside the box. Answers
// where the text went (its left edge and width; the box's height). Shared by the drawers of
// header cells, list cells, menu entries and items. leftToRight lays the text out left to right
// whatever its script (paths).
platform::Rect drawTextLine(cairo_t* cr, std::string_view text, const win::FontBase& font, const platform::Rect& box,
                            int alignment, bool leftToRight = false);
// Where drawTextLine would put the text, without drawing it.
platform::Rect placeTextLine(std::string_view text, const win::FontBase& font, const platform::Rect& box,
                             int alignment, bool leftToRight = false);

// The line height of the font (what one line of text takes).
int lineHeight(const win::FontBase& font);

}  // namespace s::gui::drawer
