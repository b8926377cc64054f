#pragma once

typedef struct _cairo cairo_t;

namespace s::gui {

// The display scale (1 at 96 DPI, 2 at 192) a window paints at. It travels with the cairo
// context the window paints with, so drawers draw their lines, insets and marks in proportion
// to the display without every painting call carrying it.
void setPaintScale(cairo_t* cr, double scale);
// 1 when the context carries none.
double paintScale(cairo_t* cr);

// A length of the 96-DPI layout at scale: rounded half away from zero, and a positive length
// stays at least one pixel.
int scalePixels(int pixels, double scale);

}  // namespace s::gui
