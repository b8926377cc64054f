#pragma once

#include "gui/win/MessageBox.h"

namespace s::gui::drawer {
class ISkin;
}
namespace s::lang {
class Localizer;
}

namespace s::gui::win {

// A message box in the colours of a skin: its window's background, frame and text colours, the
// caption and the hot button tinted toward the frame. Without a skin (or a skin without a window
// or text drawer) the toolkit's plain look. The buttons' texts come from the localizer's current
// language; without a localizer (or a text the pack lacks) they stay English.
MessageBoxStyle messageBoxStyleOf(const drawer::ISkin* skin, lang::Localizer* localizer = nullptr);

}  // namespace s::gui::win
