#include "platform/linux/Descriptors.h"

#include <cerrno>
#include <climits>
#include <cstdio>

namespace s::platform::linux_impl {

bool pathOfDescriptor(int descriptor, std::string& path)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    path.resize(PATH_MAX);
    const ssize_t length = ::readlink(link, path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        if (length > 0)
            errno = ENAMETOOLONG;
        path.clear();
        return false;
    }
    path.resize(static_cast<std::size_t>(length));
    // Paths that cannot be reached from here start with "(unreachable)" or are pseudo names.
    if (path.front() != '/') {
        errno = ENOENT;
        return false;
    }
    return true;
}

}  // namespace s::platform::linux_impl
