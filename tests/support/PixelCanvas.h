#pragma once

#include "gui/base/PaintScale.h"
#include "platform/WindowTypes.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

// A surface for pixel tests of drawing code: an RGB image filled with one colour, a cairo
// context on it (carrying a display scale for drawers that read one), and its pixels read back
// as 0xRRGGBB.
namespace s::testing {

class PixelCanvas {
public:
    PixelCanvas(int width, int height, std::uint32_t fillRgb = 0x808080, double scale = 1.0)
        : m_width(width), m_height(height)
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        m_cr = cairo_create(m_surface);
        cairo_set_source_rgb(m_cr, ((fillRgb >> 16) & 0xFF) / 255.0, ((fillRgb >> 8) & 0xFF) / 255.0,
                             (fillRgb & 0xFF) / 255.0);
        cairo_paint(m_cr);
        gui::setPaintScale(m_cr, scale);
    }
    ~PixelCanvas()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    cairo_t* cr() { return m_cr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    std::uint32_t at(int x, int y) const
    {
        cairo_surface_flush(m_surface);
        const auto* data = cairo_image_surface_get_data(m_surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(m_surface) + x * 4) &
               0xFFFFFF;
    }
    // Whether a pixel is within tolerance of a colour in each channel.
    bool near(int x, int y, std::uint32_t rgb, int tolerance) const
    {
        const std::uint32_t p = at(x, y);
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((p >> shift) & 0xFF);
            const int b = static_cast<int>((rgb >> shift) & 0xFF);
            if (a - b > tolerance || b - a > tolerance)
                return false;
        }
        return true;
    }
    // How many pixels show the colour (within tolerance), in the whole canvas or one rectangle.
    int count(std::uint32_t rgb, int tolerance = 0) const { return countIn({0, 0, m_width, m_height}, rgb, tolerance); }
    int countIn(const platform::Rect& area, std::uint32_t rgb, int tolerance = 0) const
    {
        int n = 0;
        for (int y = std::max(0, area.top); y < std::min(m_height, area.bottom); ++y) {
            for (int x = std::max(0, area.left); x < std::min(m_width, area.right); ++x)
                n += near(x, y, rgb, tolerance);
        }
        return n;
    }
    // The bounding box of the pixels of one colour; empty when there is none.
    platform::Rect boundsOf(std::uint32_t rgb, int tolerance = 0) const
    {
        platform::Rect r{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (near(x, y, rgb, tolerance))
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
            }
        }
        return r.isEmpty() ? platform::Rect{} : r;
    }

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

}  // namespace s::testing
