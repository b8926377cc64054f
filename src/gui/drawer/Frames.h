#pragma once

#include "gui/base/Colour.h"
#include "platform/WindowTypes.h"

typedef struct _cairo cairo_t;

namespace s::gui::drawer {

// Fills a frame of thickness pixels along the inside of rect with the current source, in whole
// pixels (no antialiased edges).
void fillFrame(cairo_t* cr, const platform::Rect& rect, int thickness);
// A ring thickness pixels wide along the inside of rect: its top and left edges in one colour,
// its bottom and right edges (corners included) in another; a raised or sunken edge.
void fillRing(cairo_t* cr, const platform::Rect& rect, int thickness, Colour topLeft, Colour bottomRight);
// Fills rect with one colour.
void fillRect(cairo_t* cr, const platform::Rect& rect, Colour colour);
// A rectangle inset by d pixels on every side.
platform::Rect inset(const platform::Rect& rect, int d);
// A one-pixel dotted frame along the inside of rect (a focus rectangle), dots of dot pixels.
void dottedFrame(cairo_t* cr, const platform::Rect& rect, int dot);

}  // namespace s::gui::drawer
