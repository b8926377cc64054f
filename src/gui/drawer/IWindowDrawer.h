#pragma once

#include "gui/base/Colour.h"
#include "gui/drawer/IBackgroundDrawer.h"

#include <vector>

namespace s::gui::drawer {

// What a window hands its drawer to paint its frame.
struct WindowFace {
    int width = 0;
    int height = 0;
    Colour background = 0;    // the window's own background colour
    bool clientEdge = false;  // the window asks for a sunken edge around its client area
};

// The frame of a top-level window: its background, its frame and corners, the window's shape,
// and the focus rectangle of its components. A skin's drawer paints the skin's colours (the
// window is frameless); the default one the window's own background and the sunken edge.
class IWindowDrawer : public IBackgroundDrawer {
public:
    virtual void paintFrame(cairo_t* cr, const WindowFace& face) = 0;
    // How far inside the window its children start (the edge the frame takes), at scale 1.
    virtual int getClientInset(bool clientEdge) const = 0;
    // The colour the window is filled with before it is painted.
    virtual Colour backgroundFor(Colour windowBackground) const = 0;
    // The visible area of a window of that size as rectangles; empty for the whole rectangle.
    virtual std::vector<platform::Rect> region(int width, int height) const = 0;
    // The focus rectangle around a component that has the keyboard.
    virtual void paintFocus(cairo_t* cr, const platform::Rect& rect) = 0;
    virtual Colour getBackgroundColour() const = 0;
    virtual Colour getFrameColour() const = 0;
};

}  // namespace s::gui::drawer
