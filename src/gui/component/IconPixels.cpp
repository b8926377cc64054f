/*
 * Turns an image's premultiplied ARGB pixels into a platform icon with straight alpha by dividing
 * each colour channel by alpha.
 */
#include "gui/component/IconPixels.h"

#include "image/Image.h"

#include <algorithm>

namespace s::gui::win {

platform::Icon iconOf(const image::Image& image)
{
    platform::Icon icon;
    icon.width = image.getWidth();
    icon.height = image.getHeight();
    const std::size_t count = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
    icon.pixels.resize(count);
    const std::uint32_t* pixels = image.getPixels();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        // Fully transparent pixels become 0 and opaque ones are copied, which also keeps the
        // division from being by zero.
        if (a == 0 || a == 255) {
            icon.pixels[i] = a == 0 ? 0 : p;
            continue;
        }
        // Adding a/2 rounds the result, and the cap keeps it at 255 or below: with a = 128 and c =
        // 64, (16320 + 64) / 128 = 128.
        const auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        icon.pixels[i] = (a << 24) | (straight((p >> 16) & 255) << 16) | (straight((p >> 8) & 255) << 8) |
                         straight(p & 255);
    }
    return icon;
}

}  // namespace s::gui::win
