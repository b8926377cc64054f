#pragma once

#include <string>
#include <unistd.h>

namespace s::platform::linux_impl {

// Closes a descriptor that may be -1, when nothing can be done about a failure anyway.
inline void closeQuietly(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

// The path the kernel gives an open descriptor; false when it has none we can use, with errno
// ENAMETOOLONG when the path is longer than the kernel names.
bool pathOfDescriptor(int descriptor, std::string& path);

}  // namespace s::platform::linux_impl
