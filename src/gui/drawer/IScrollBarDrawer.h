#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "gui/base/MouseState.h"
#include "platform/WindowTypes.h"

typedef struct _cairo cairo_t;

namespace s::gui::drawer {

// A skinned scroll bar's zones: the two arrows at its ends, the track before and after the
// thumb, the thumb, and the square where a vertical and a horizontal bar meet. Each zone is
// painted into its rectangle in the state the bar's Clickable gives it.
class IScrollBarDrawer : public IDrawer {
public:
    enum class Arrow { Up, Down, Left, Right };

    // The bar's thickness in the 96-DPI layout (the bar scales it with its display).
    virtual int getThickness() const = 0;
    virtual Colour getColour() const = 0;        // arrows, thumb and lines
    virtual Colour getSecondColour() const = 0;  // the track and the thumb's fill
    virtual void paintArrow(cairo_t* cr, const platform::Rect& rect, Arrow arrow, MouseState state, bool enabled) = 0;
    // A part of the track beside the thumb; pressed while it pages.
    virtual void paintTrack(cairo_t* cr, const platform::Rect& rect, bool vertical, MouseState state) = 0;
    virtual void paintThumb(cairo_t* cr, const platform::Rect& rect, bool vertical, MouseState state) = 0;
    virtual void paintCorner(cairo_t* cr, const platform::Rect& rect) = 0;
};

}  // namespace s::gui::drawer
