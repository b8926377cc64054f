#pragma once

#include "gui/win/MessageBox.h"

namespace s::gui::drawer {
class ISkin;
}

namespace s::gui::win {

// A message box in the colours of a skin: its window's background, frame and text colours, the
// caption and the hot button tinted toward the frame. Without a skin (or a skin without a window
// or text drawer) the toolkit's plain look.
MessageBoxStyle messageBoxStyleOf(const drawer::ISkin* skin);

}  // namespace s::gui::win
