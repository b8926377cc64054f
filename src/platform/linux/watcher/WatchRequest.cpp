#include "platform/linux/watcher/WatchRequest.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"
#include "platform/linux/watcher/Capabilities.h"

#include <cerrno>
#include <fcntl.h>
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

// What a failed lookup answers. Only what the user could find out alike tells more than "no":
// a lookup the user's search permission stops gives the same answer whatever lies behind it.
int lookupError(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorBadPathName;
    case ENAMETOOLONG:
        return kErrorNameTooLong;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    default:
        return kErrorAccessDenied;
    }
}

}  // namespace

int openWatchPath(std::string_view path, int& directory, std::string* missing)
{
    directory = -1;
    if (path.size() > watcher_frames::kPathLimit)
        return kErrorNameTooLong;
    if (!wellFormed(path))
        return kErrorBadPathName;
    const UserSearchRights rights;
    if (!rights.inForce())
        return kErrorAccessDenied;

    // A name at a time, without following links: the kernel checks the user's search permission
    // on each folder on the way, and a link is seen as what it is.
    int current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return lookupError(errno);
    std::string_view rest = path.substr(1);
    std::string name;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        name.assign(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        const int next = ::openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const int lookupErrno = errno;
        if (next < 0 && lookupErrno == ENOENT && missing != nullptr) {
            // The user could see that the rest is not there yet: the deepest folder found stands in.
            missing->assign(name);
            if (!rest.empty())
                missing->append("/").append(rest);
            directory = current;
            return kErrorSuccess;
        }
        ::close(current);
        if (next < 0)
            return lookupError(lookupErrno);
        current = next;
        struct stat attributes {};
        if (::fstat(current, &attributes) != 0) {
            const int statErrno = errno;
            ::close(current);
            return lookupError(statErrno);
        }
        if (S_ISLNK(attributes.st_mode)) {
            ::close(current);
            return kErrorAccessDenied;
        }
        if (!S_ISDIR(attributes.st_mode)) {
            ::close(current);
            return kErrorBadPathName;
        }
    }
    directory = current;
    return kErrorSuccess;
}

}  // namespace s::platform::linux_impl
