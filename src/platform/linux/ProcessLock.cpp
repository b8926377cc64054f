/*
 * Holds a process-wide lock through an exclusive, non-blocking flock on a file, writing the
 * holder's pid into it for whoever finds it taken; the lock lasts while the descriptor is open.
 * Also gives the current pid and the state folder.
 */
#include "platform/ProcessLock.h"

#include "platform/linux/UserFolders.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace s::platform {

namespace {

int readPid(int fd)
{
    char text[32];
    // At most 31 bytes from the start; "123\n" parses as 123, and empty, unparsable or
    // non-positive text gives 0, meaning no pid.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    int pid = 0;
    const auto [end, failure] = std::from_chars(text, text + got, pid);
    return failure == std::errc() && pid > 0 ? pid : 0;
}

}  // namespace

ProcessLock::~ProcessLock()
{
    release();
}

ProcessLock::Result ProcessLock::take(const std::string& path)
{
    // Taking again drops any lock held before.
    release();
    // O_NOFOLLOW refuses a symlink at the path; a new file is readable by its owner only.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {State::Failed, 0, errno};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // A successful fstat of something not a regular file leaves errno unset, so EINVAL stands
        // in.
        const int error = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return {State::Failed, 0, error};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        // The pid is looked up only when another holder blocks the lock.
        const int other = error == EWOULDBLOCK ? readPid(fd) : 0;
        ::close(fd);
        return {error == EWOULDBLOCK ? State::HeldByOther : State::Failed, other, error == EWOULDBLOCK ? 0 : error};
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The pid is a courtesy to whoever finds the lock taken: without it they are told no pid.
    [[maybe_unused]] const bool told =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    m_fd = fd;
    return {State::Held, 0, 0};
}

void ProcessLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

int currentProcessId()
{
    return static_cast<int>(::getpid());
}

std::string stateHome()
{
    const char* configured = std::getenv("XDG_STATE_HOME");
    // A relative value is ignored; without it, the home folder's .local/state, or empty without a
    // home.
    if (configured != nullptr && configured[0] == '/')
        return configured;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/state";
}

}  // namespace s::platform
