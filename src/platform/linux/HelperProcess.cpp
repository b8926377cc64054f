/*
 * Spawns the helper executable with one end of a UNIX socket pair at descriptor 3, keeps the other
 * end as the channel, and on destruction closes the channel and reaps the child. SpawnSettings
 * ties posix_spawn's file actions and attributes to a scope, so every return path after it
 * destroys them.
 */
#include "platform/linux/HelperProcess.h"

#include "platform/linux/Descriptors.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

constexpr int kHelperChannel = 3;

class SpawnSettings {
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

int HelperProcess::start(const std::string& path, std::unique_ptr<HelperProcess>& process)
{
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of the helper except for the dup2 copy at descriptor 3,
    // which has close-on-exec cleared.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return errno;
    int helperEnd = ends[1];
    // dup2 onto itself would leave close-on-exec set: the helper's end must come from elsewhere.
    if (helperEnd == kHelperChannel) {
        // F_DUPFD_CLOEXEC takes the lowest free number above 3, so the later dup2 is a real copy.
        helperEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kHelperChannel + 1);
        ::close(ends[1]);
        if (helperEnd < 0) {
            const int error = errno;
            ::close(ends[0]);
            return error;
        }
    }

    SpawnSettings settings;
    sigset_t signals;
    sigemptyset(&signals);
    // An empty mask leaves no signal blocked in the helper, and every signal gets its default
    // handling, whatever this process had set.
    posix_spawnattr_setsigmask(&settings.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&settings.attributes, &signals);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_adddup2(&settings.actions, helperEnd, kHelperChannel);

    std::string name = "ostrel-watcher";
    char* argv[] = {name.data(), nullptr};
    char* environment[] = {nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error rather than setting errno, so it is passed on as is.
    const int error = ::posix_spawn(&pid, path.c_str(), &settings.actions, &settings.attributes, argv, environment);
    ::close(helperEnd);
    if (error != 0) {
        ::close(ends[0]);
        return error;
    }
    process.reset(new HelperProcess(pid, ends[0]));
    return 0;
}

HelperProcess::~HelperProcess()
{
    closeQuietly(m_channel);
    // The closed channel ends the helper; it gets a second, waited for on its process descriptor.
    const int processDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (processDescriptor >= 0) {
        pollfd ended{processDescriptor, POLLIN, 0};
        while (::poll(&ended, 1, 1000) < 0 && errno == EINTR) {
        }
        ::close(processDescriptor);
    }
    int status = 0;
    // WNOHANG reaps a helper that has already ended; otherwise it is killed and waited for without
    // limit, retrying after signals.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        return;
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace s::platform::linux_impl
