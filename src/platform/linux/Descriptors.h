#pragma once

#include <string>
#include <string_view>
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

// Opens what a file handle names (open_by_handle_at), the handle given as fanotify's key: its type
// and then its bytes. mount: a descriptor on the handle's file system. -1 with errno on failure
// (EINVAL for a key that is no handle).
int openByHandle(int mount, std::string_view key, int flags);

}  // namespace s::platform::linux_impl
