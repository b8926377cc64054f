#pragma once

#include <unistd.h>

namespace s::platform::linux_impl {

// Closes a descriptor that may be -1, when nothing can be done about a failure anyway.
inline void closeQuietly(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

}  // namespace s::platform::linux_impl
