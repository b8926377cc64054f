#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "platform/WindowTypes.h"

typedef struct _cairo cairo_t;

namespace s::gui::drawer {

// The status bar's strip, under its children.
class IStatusBarDrawer : public IDrawer {
public:
    // The bar's height in the 96-DPI layout when none is fixed (the bar scales it).
    virtual int getPreferredHeight() const = 0;
    virtual Colour getColour() const = 0;
    virtual void paintBar(cairo_t* cr, const platform::Rect& rect) = 0;
};

}  // namespace s::gui::drawer
