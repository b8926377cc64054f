#include "platform/linux/watcher/WatchRequest.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace s::platform::linux_impl {

namespace {

bool wellFormed(std::string_view path)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
        return false;
    if (path == "/")
        return true;
    std::string_view rest = path.substr(1);
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

}  // namespace

int checkWatchPath(std::string_view path)
{
    if (path.size() > watcher_frames::kPathLimit)
        return kErrorNameTooLong;
    if (!wellFormed(path))
        return kErrorBadPathName;
    struct stat attributes {};
    if (::stat(std::string(path).c_str(), &attributes) != 0)
        return errorFromErrno(errno);
    return S_ISDIR(attributes.st_mode) ? kErrorSuccess : kErrorBadPathName;
}

}  // namespace s::platform::linux_impl
