#pragma once

#include "platform/NativeWindow.h"

namespace s::image {
class Image;
}

namespace s::gui::win {

// An image (premultiplied ARGB) as a window system's icon (ARGB, not premultiplied).
platform::Icon iconOf(const image::Image& image);

}  // namespace s::gui::win
