#include "gui/text/Font.h"

#include "gui/text/TextEngine.h"

namespace s::gui::win {

int Font::getLineHeight() const
{
    // Measured again when the size in pixels changed: a size in points follows the resolution.
    if (m_lineHeight < 0 || m_lineHeightPixels != pixelSize()) {
        m_lineHeight = text::TextEngine::forThisThread().measure("test", *this, text::Flow::SingleLine, 0).height;
        m_lineHeightPixels = pixelSize();
    }
    return m_lineHeight;
}

}  // namespace s::gui::win
