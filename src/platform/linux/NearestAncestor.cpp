#include "platform/linux/NearestAncestor.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

namespace s::platform::linux_impl {

bool splitAtNearestAncestor(const std::string& path, std::string& ancestor, std::string& rest)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string current = trimmed;
    // A relative path without a slash left lies in the working directory.
    bool inWorkingDirectory = false;
    for (;;) {
        struct stat attributes {};
        const int looked = ::stat(current.c_str(), &attributes);
        if (looked == 0 && S_ISDIR(attributes.st_mode)) {
            if (current.size() == trimmed.size()) {
                errno = EEXIST;
                return false;
            }
            break;
        }
        // Whatever is not a directory on the way may still be replaced by one; a folder that
        // cannot be searched tells nothing.
        if (looked != 0 && errno != ENOENT && errno != ENOTDIR)
            return false;
        const std::size_t slash = current.rfind('/');
        if (slash == std::string::npos) {
            current.clear();
            current.push_back('.');
            inWorkingDirectory = true;
            struct stat here {};
            if (::stat(current.c_str(), &here) != 0)
                return false;
            break;
        }
        current.resize(slash == 0 ? 1 : slash);
        while (current.size() > 1 && current.back() == '/')
            current.pop_back();
    }
    std::size_t start = inWorkingDirectory ? 0 : current.size();
    while (start < trimmed.size() && trimmed[start] == '/')
        ++start;
    rest = trimmed.substr(start);
    ancestor = current;
    // The rest is looked for name by name below the ancestor: "." and ".." would lead elsewhere.
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        const std::string_view component = std::string_view(rest).substr(at, end - at);
        if (component == "." || component == "..") {
            errno = EINVAL;
            return false;
        }
        at = end + 1;
    }
    return true;
}

}  // namespace s::platform::linux_impl
