#include "gui/base/PaintScale.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace s::gui {

namespace {

// The scale is kept in the user data pointer itself, in 1/1024ths: no allocation per paint.
const cairo_user_data_key_t kScaleKey{};
constexpr double kUnits = 1024.0;

}  // namespace

void setPaintScale(cairo_t* cr, double scale)
{
    const auto units = static_cast<std::uintptr_t>(std::lround(scale > 0 ? scale * kUnits : kUnits));
    cairo_set_user_data(cr, &kScaleKey, reinterpret_cast<void*>(units), nullptr);
}

double paintScale(cairo_t* cr)
{
    const auto units = reinterpret_cast<std::uintptr_t>(cairo_get_user_data(cr, &kScaleKey));
    return units == 0 ? 1.0 : static_cast<double>(units) / kUnits;
}

int scalePixels(int pixels, double scale)
{
    if (scale == 1.0 || pixels == 0)
        return pixels;
    const double scaled = std::round(pixels * scale);
    if (pixels > 0 && scaled < 1)
        return 1;
    return static_cast<int>(scaled);
}

}  // namespace s::gui
