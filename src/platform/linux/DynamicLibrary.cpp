/*
 * Loads and frees shared libraries through dlopen and dlsym, and finds the running program's path
 * and folder from /proc/self/exe. programFilesFolder prefers a lib/ostrel folder beside the
 * executable's folder when that folder exists as a directory.
 */
#include "platform/DynamicLibrary.h"

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace s::platform {

void* loadLibrary(const std::string& path, unsigned& error)
{
    error = 0;
    // dlopen reports only a text; the file is checked first so that the caller gets a number.
    if (::access(path.c_str(), R_OK) != 0) {
        error = static_cast<unsigned>(errno);
        return nullptr;
    }
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Once the file is known to be readable, any dlopen failure is reported as ENOEXEC.
    if (library == nullptr)
        error = ENOEXEC;
    return library;
}

void* findLibrarySymbol(void* library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(library, name);
}

void freeLibrary(void* library)
{
    if (library != nullptr)
        ::dlclose(library);
}

std::string executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut short, since readlink neither ends
    // the text nor reports truncation, so it is treated as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string executableFolder()
{
    std::string path = executablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The slash is dropped unless it is the root's: "/prog" gives "/" rather than an empty string.
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

std::string programFilesFolder()
{
    const std::string folder = executableFolder();
    if (folder.empty())
        return {};
    const std::size_t slash = folder.rfind('/');
    // Example: folder "/usr/bin" gives "/usr/lib/ostrel"; folder "/bin" has its slash at 0 and
    // gives "/lib/ostrel".
    const std::string installed = folder.substr(0, slash == 0 ? 1 : slash) + (slash == 0 ? "" : "/") + "lib/ostrel";
    struct stat attributes {};
    if (::stat(installed.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode))
        return installed;
    return folder;
}

}  // namespace s::platform
