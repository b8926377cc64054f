#pragma once

#include "gui/win/MessageBox.h"

#include <cstdint>

namespace s::image {
class Image;
}

namespace s::gui::dialog {

// The mark of a box's kind as a picture side pixels square (its 32-pixel design scaled): a blue
// disc with an i, a red disc with a cross, an amber triangle with an exclamation mark, a blue
// disc with a question mark. From the image pool; null when side is not positive.
image::Image* makeMessageMark(win::MessageBoxKind kind, int side);

// The mark's colour as 0xRRGGBB.
std::uint32_t messageMarkColour(win::MessageBoxKind kind);

}  // namespace s::gui::dialog
