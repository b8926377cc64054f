/*
 * Measures contrast with the relative-luminance formula, and moves an ink toward black or white
 * until it reads on every given ground.
 */
#include "gui/base/Contrast.h"

#include <algorithm>
#include <cmath>

namespace s::gui {

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    // Turns an sRGB channel into linear light. Black against white then gives (1 + 0.05) / (0 +
    // 0.05) = 21 in contrastRatio.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Colour c)
{
    return 0.2126 * linear(red(c)) + 0.7152 * linear(green(c)) + 0.0722 * linear(blue(c));
}

Colour mixed(Colour from, Colour to, int step, int steps)
{
    // Integer steps, truncated: channel 200 toward 0 at step 16 of 64 gives 200 - 200 * 16 / 64 =
    // 150.
    const auto channel = [&](int a, int b) { return a + (b - a) * step / steps; };
    return rgb(channel(red(from), red(to)), channel(green(from), green(to)), channel(blue(from), blue(to)));
}

double leastContrast(Colour ink, std::initializer_list<Colour> grounds)
{
    // 21 is the largest ratio possible, so an empty ground list leaves the ink unchanged.
    double least = 21.0;
    for (Colour ground : grounds)
        least = std::min(least, contrastRatio(ink, ground));
    return least;
}

}  // namespace

double contrastRatio(Colour a, Colour b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour readableOn(Colour ink, std::initializer_list<Colour> grounds, double ratio)
{
    if (leastContrast(ink, grounds) >= ratio)
        return ink;
    // 64 steps toward each end: fine enough that the ink moves no further than it must.
    constexpr int kSteps = 64;
    // Steps grow outward, and black is tried before white at each step, so the first hit is the
    // smallest move, with ties going to black. Step 64 is the pure end itself.
    for (int step = 1; step <= kSteps; ++step) {
        for (Colour end : {rgb(0, 0, 0), rgb(255, 255, 255)}) {
            const Colour candidate = mixed(ink, end, step, kSteps);
            if (leastContrast(candidate, grounds) >= ratio)
                return candidate;
        }
    }
    const Colour black = rgb(0, 0, 0);
    const Colour white = rgb(255, 255, 255);
    return leastContrast(black, grounds) >= leastContrast(white, grounds) ? black : white;
}

}  // namespace s::gui
