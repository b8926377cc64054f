#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "gui/base/MouseState.h"
#include "platform/WindowTypes.h"

#include <string_view>

typedef struct _cairo cairo_t;

namespace s::gui::win {
class FontBase;
class FontSetting;
}  // namespace s::gui::win

namespace s::gui::drawer {

// One column's header as the header hands it to its drawer.
struct HeaderCell {
    platform::Rect rect;  // the last column's reaches the header's right edge
    std::string_view caption;
    const win::FontBase* font = nullptr;  // the header's font (it inherits getSetting())
    MouseState state = MouseState::Normal;  // hot: the pointer is over it; pressed: held down on it
    int alignment = 0;                      // the column's: 0 left, 1 centre, 2 right
};

// The list header: a strip in the header's fill colour and each column's header as a flat
// button face with its caption.
class IListHeaderDrawer : public IDrawer {
public:
    virtual Colour getColour() const = 0;      // frames and lines
    virtual Colour getFillColour() const = 0;  // the strip
    virtual Colour getTextColour() const = 0;
    // The font setting the header's font inherits (the caption colour).
    virtual const win::FontSetting& getSetting() const = 0;
    // The height a header takes with that font at the display's scale, when none is fixed.
    virtual int getPreferredHeight(const win::FontBase& font, double scale) const = 0;
    // The whole strip, before the cells.
    virtual void paintStrip(cairo_t* cr, const platform::Rect& rect) = 0;
    virtual void paintCell(cairo_t* cr, const HeaderCell& cell) = 0;
};

}  // namespace s::gui::drawer
