#pragma once

#include "gui/base/Colour.h"

#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The colour that warns on the skin's status bar: a deep red on light skins (and without a skin),
// an amber on dark ones, so that it stands out from the skin's text either way.
::s::gui::Colour warningColourOf(std::string_view skinName);

}  // namespace s::file::gui::dialogs::fileaccess
