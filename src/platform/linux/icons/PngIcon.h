#pragma once

#include "platform/Icons.h"

#include <string>

namespace s::platform::linux_impl {

// Reads a PNG file scaled to size x size pixels. A file that is not a PNG, cannot be read, or
// claims more than 1024 pixels a side (an icon never does; a forged header could claim gigabytes)
// is Unreadable.
IconResult readPngIcon(const std::string& path, int size);

}  // namespace s::platform::linux_impl
