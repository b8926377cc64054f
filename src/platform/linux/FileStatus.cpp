#include "platform/FileStatus.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace s::platform {

LinkStatus linkStatus(std::string_view path)
{
    LinkStatus status;
    if (path.find('\0') != std::string_view::npos)
        return status;
    // The system wants a terminated text: a copy kept per thread, so that a change's path costs
    // no allocation once the longest path has been seen.
    thread_local std::string terminated;
    terminated.assign(path);
    struct stat info {};
    if (::lstat(terminated.c_str(), &info) != 0) {
        status.result = (errno == ENOENT || errno == ENOTDIR) ? LinkStatus::Result::Missing : LinkStatus::Result::Failed;
        return status;
    }
    status.result = LinkStatus::Result::Found;
    status.isDirectory = S_ISDIR(info.st_mode);
    status.isRegularFile = S_ISREG(info.st_mode);
    status.size = static_cast<std::int64_t>(info.st_size);
    return status;
}

}  // namespace s::platform
