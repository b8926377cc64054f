#pragma once

#include "gui/base/Colour.h"
#include "gui/text/FontSetting.h"

#include <span>

// What the default drawers (the look without a skin) share.
namespace s::gui::drawer::plain {

// The desktop's accent: frames of hot and default controls.
inline constexpr Colour kHotFrame = rgb(0, 120, 215);

// Fresh font settings for a drawer's roles, the disabled one in the system's grey text.
inline void resetSettings(std::span<gui::win::FontSetting> settings, std::size_t disabled)
{
    for (gui::win::FontSetting& s : settings)
        s.resetProperties();
    settings[disabled].setTextColour(system_colour::kGrayText);
}

}  // namespace s::gui::drawer::plain
