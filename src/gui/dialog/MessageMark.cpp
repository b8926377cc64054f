/*
 * Draws a message kind's mark with cairo into a pooled square image. makeMessageMark allocates the
 * image and wraps its pixels in an ARGB32 surface. It scales the context from the 32-unit design
 * to the requested side, and drawMark paints in design units using the colour from
 * messageMarkColour.
 */
#include "gui/dialog/MessageMark.h"

#include "image/Image.h"

#include <cairo.h>

#include <cmath>

namespace s::gui::dialog {

namespace {

using win::MessageBoxKind;

constexpr double kDesign = 32;

// Splits 0xRRGGBB into cairo's 0–1 components; for example, 0xF2A900 gives 242/255, 169/255 and 0.
void setRgb(cairo_t* cr, std::uint32_t rrggbb)
{
    cairo_set_source_rgb(cr, ((rrggbb >> 16) & 0xFF) / 255.0, ((rrggbb >> 8) & 0xFF) / 255.0, (rrggbb & 0xFF) / 255.0);
}

// The mark in its 32-pixel design.
void drawMark(cairo_t* cr, MessageBoxKind kind)
{
    // r is both the disc's radius and its centre coordinate in the 32-unit design.
    const double r = kDesign / 2;
    setRgb(cr, messageMarkColour(kind));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (kind == MessageBoxKind::Warning) {
        // A triangle on its base with a black exclamation mark, as warning signs are.
        cairo_move_to(cr, r, 1);
        cairo_line_to(cr, kDesign, kDesign - 2);
        cairo_line_to(cr, 0, kDesign - 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, r, 11);
        cairo_line_to(cr, r, 20);
        cairo_stroke(cr);
        cairo_arc(cr, r, 25, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        return;
    }
    // Error, Information and any other kind start from a full disc in the kind's colour, then draw
    // their sign over it in white.
    cairo_arc(cr, r, r, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    switch (kind) {
    case MessageBoxKind::Error:
        cairo_move_to(cr, r - 7, r - 7);
        cairo_line_to(cr, r + 7, r + 7);
        cairo_move_to(cr, r + 7, r - 7);
        cairo_line_to(cr, r - 7, r + 7);
        cairo_stroke(cr);
        break;
    case MessageBoxKind::Information:
        cairo_arc(cr, r, r - 8, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, r, r - 2);
        cairo_line_to(cr, r, r + 9);
        cairo_stroke(cr);
        break;
    default:
        // The default case draws the question mark: a 5-unit arc from π to 2.25π above the centre
        // forms the hook, a line runs down to the stem's end, and a dot sits 9 units below the
        // centre.
        cairo_arc(cr, r, r - 4, 5, M_PI, 2.25 * M_PI);
        cairo_line_to(cr, r, r + 4);
        cairo_stroke(cr);
        cairo_arc(cr, r, r + 9, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
}

}  // namespace

std::uint32_t messageMarkColour(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Error: return 0xD93025;
    case MessageBoxKind::Warning: return 0xF2A900;
    default: return 0x1E6FD9;
    }
}

image::Image* makeMessageMark(MessageBoxKind kind, int side)
{
    // A non-positive side returns null before any image is taken from the pool.
    if (side <= 0)
        return nullptr;
    image::Image* picture = thread::take<image::Image>();
    if (!picture->allocate(side, side)) {
        // The image goes back to the pool when its pixels cannot be allocated.
        picture->recycle();
        return nullptr;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture->getPixels()), CAIRO_FORMAT_ARGB32,
                                            side, side, picture->getStride());
    cairo_t* cr = cairo_create(surface);
    // If the context fails, the allocated picture is still returned, but undrawn.
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        cairo_scale(cr, side / kDesign, side / kDesign);
        drawMark(cr, kind);
    }
    cairo_destroy(cr);
    // The surface is flushed before it is destroyed, so cairo's drawing is written to the image's
    // pixels.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace s::gui::dialog
