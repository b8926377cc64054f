#pragma once

#include "gui/base/Colour.h"

#include <initializer_list>

namespace s::gui {

// The contrast ratio of two colours as the accessibility guidelines define it, from their relative
// luminances: 1 for equal colours, 21 for black on white.
double contrastRatio(Colour a, Colour b);

// The smallest contrast a glyph, a check mark or a text keeps against what it is painted on.
inline constexpr double kReadableContrast = 3.0;

// The ink itself when it reaches the ratio against every ground; else the ink moved toward black
// or white (whichever needs the smaller step) just far enough, so a skin's own hue stays where it
// can. When neither end reaches the ratio, the end that comes closest.
Colour readableOn(Colour ink, std::initializer_list<Colour> grounds, double ratio = kReadableContrast);

}  // namespace s::gui
