/*
 * Measures a check box as its caption's extent plus a square glyph space derived from the line
 * height. ICheckBoxDrawer's measure and measureWrapped forward here, and the painter uses
 * checkGlyphExtent as well, so both share one glyph width.
 */
#include "gui/drawer/CheckBoxMetrics.h"

#include "gui/drawer/ICheckBoxDrawer.h"

#include <algorithm>

namespace s::gui::drawer {

using text::Extent;
using text::Flow;
using text::TextEngine;

int checkGlyphExtent(int lineHeight)
{
    // One sixth more than the line height, truncated: 18 gives 21, and 5 gives 5.
    return lineHeight + lineHeight / 6;
}

TextSizes checkBoxSizes(std::string_view text, const win::FontBase& font)
{
    TextEngine& engine = TextEngine::forThisThread();
    const Extent line = engine.measure(text, font, Flow::SingleLine, 0);
    const int glyph = checkGlyphExtent(line.height);
    TextSizes sizes{line.width + glyph, line.height, line.width + glyph, line.height};
    if (font.isWordWrap())
        sizes.minWidth = engine.measure(text, font, Flow::Wrap, 0).width + glyph;
    else if (font.isEndEllipsis())
        sizes.minWidth = std::min(1, line.width) + glyph;
    return sizes;
}

Extent checkBoxWrapped(std::string_view text, const win::FontBase& font, int width)
{
    TextEngine& engine = TextEngine::forThisThread();
    const int lineHeight = engine.measure(text, font, Flow::SingleLine, 0).height;
    const int glyph = checkGlyphExtent(lineHeight);
    // The text wraps in the width left after the glyph, clamped at 0. The height is at least one
    // line, so an empty caption still takes a line.
    const Extent wrapped = engine.measure(text, font, Flow::Wrap, std::max(0, width - glyph));
    return {glyph + wrapped.width, std::max(lineHeight, wrapped.height)};
}

TextSizes ICheckBoxDrawer::measure(std::string_view text, const win::FontBase& font)
{
    return checkBoxSizes(text, font);
}

Extent ICheckBoxDrawer::measureWrapped(std::string_view text, const win::FontBase& font, int width)
{
    return checkBoxWrapped(text, font, width);
}

}  // namespace s::gui::drawer
