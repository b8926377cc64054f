#pragma once

#include "gui/base/Colour.h"
#include "platform/WindowTypes.h"

typedef struct _cairo cairo_t;

namespace s::gui::drawer {

// A button's frame. Shaded, a raised frame takes light tones of the base colour on its top and
// left edges and dark ones on its bottom and right edges, in two rings; a pressed frame is the
// reverse, dark on top and left, light on bottom and right. Unshaded, every edge is one pixel of
// the base colour.
class BorderDrawer {
public:
    enum class Style { Raised, Pressed, Flat };

    void setShading(bool on) { m_shading = on; }
    bool isShading() const { return m_shading; }
    void draw(cairo_t* cr, const platform::Rect& rect, Colour base, Style style) const;

    // The tones of the two rings: the outer ring's light and dark one, then the inner ring's.
    static constexpr double kOuterLight = 1.15;
    static constexpr double kOuterDark = 0.5;
    static constexpr double kInnerLight = 1.05;
    static constexpr double kInnerDark = 0.85;

private:
    bool m_shading = false;
};

}  // namespace s::gui::drawer
