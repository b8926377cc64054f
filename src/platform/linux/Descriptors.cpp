/*
 * Reads the path the kernel gives an open descriptor through its /proc/self/fd link, and reopens a
 * file from a fanotify handle key by rebuilding a file_handle from it.
 */
#include "platform/linux/Descriptors.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace s::platform::linux_impl {

bool pathOfDescriptor(int descriptor, std::string& path)
{
    // 32 bytes hold the prefix and any int.
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    path.resize(PATH_MAX);
    const ssize_t length = ::readlink(link, path.data(), path.size());
    // readlink writes no terminator, and a result that fills the buffer may be cut short, so it
    // counts as too long; -1 keeps readlink's errno.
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

int openByHandle(int mount, std::string_view key, int flags)
{
    // A key is the handle type in its first sizeof(int) bytes and then the handle bytes; with a
    // 4-byte int, a 12-byte key gives 8 handle bytes.
    if (key.size() < sizeof(int) || key.size() - sizeof(int) > MAX_HANDLE_SZ) {
        errno = EINVAL;
        return -1;
    }
    // Room for the largest handle, aligned for file_handle.
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(storage);
    handle->handle_bytes = static_cast<unsigned int>(key.size() - sizeof(int));
    std::memcpy(&handle->handle_type, key.data(), sizeof(int));
    std::memcpy(storage + sizeof(file_handle), key.data() + sizeof(int), handle->handle_bytes);
    return ::open_by_handle_at(mount, handle, flags);
}

}  // namespace s::platform::linux_impl
