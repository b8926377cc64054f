/*
 * Rounds a DPI to the nearest quarter of 96 DPI, never below 1: 144 gives 1.5, and 72 gives 1.
 */
#include "platform/Display.h"

#include <cmath>

namespace s::platform {

double scaleForDpi(double dpi)
{
    const double quarters = std::round(dpi / 96.0 * 4.0) / 4.0;
    return quarters > 1.0 ? quarters : 1.0;
}

}  // namespace s::platform
