// ostrel-watcher: the small helper that holds CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH (file
// capabilities set at install time) so that the program, running as its user, can watch whole
// disks with fanotify. Started by the program with one end of a socket pair as descriptor 3, its
// only channel; it trusts nothing else it is given.
#include "platform/linux/watcher/Capabilities.h"
#include "platform/linux/watcher/WatcherService.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kChannel = 3;

bool isConnectedSocket(int descriptor)
{
    struct stat attributes {};
    if (::fstat(descriptor, &attributes) != 0 || !S_ISSOCK(attributes.st_mode))
        return false;
    int type = 0;
    socklen_t length = sizeof type;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

// Standard input, output and error on /dev/null and every other inherited descriptor closed:
// nothing the starter left open reaches the privileged process.
bool closeInheritedDescriptors()
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return false;
    for (int standard = 0; standard <= 2; ++standard) {
        if (standard != null && ::dup2(null, standard) != standard)
            return false;
    }
    if (null > kChannel)
        ::close(null);
    if (::syscall(SYS_close_range, kChannel + 1, ~0U, 0) == 0)
        return true;
    // Kernels before 5.9: close what the process table lists.
    for (int descriptor = kChannel + 1; descriptor < 65536; ++descriptor)
        ::close(descriptor);
    return true;
}

// Whether the user that started the helper may use it: the one its file is installed for (its
// owner or group; anyone when others may run it). The kernel's execute permission already says
// so; asking again keeps the group's meaning where a file system or kernel does not enforce it.
bool startedByItsGroup()
{
    struct stat helper {};
    if (::stat("/proc/self/exe", &helper) != 0)
        return false;
    const uid_t user = ::getuid();
    if (user == 0 || user == helper.st_uid || (helper.st_mode & S_IXOTH) != 0 || ::getgid() == helper.st_gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, helper.st_gid) != groups.begin() + got;
}

}  // namespace

int main(int argc, char**)
{
    if (argc != 1 || !isConnectedSocket(kChannel)) {
        std::fputs("ostrel-watcher: this helper is started by ostrel, with its channel as descriptor 3\n", stderr);
        return 2;
    }
    // Nothing of the environment is used; the C library itself is in secure mode when the file
    // capabilities were applied.
    ::clearenv();
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (!closeInheritedDescriptors())
        return 1;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    using s::platform::linux_impl::watcher_frames::HelperState;
    using s::platform::linux_impl::dropCapabilities;
    using s::platform::linux_impl::keepOnlyWatchCapabilities;
    HelperState state = HelperState::NotForThisUser;
    if (!startedByItsGroup())
        dropCapabilities();
    else
        state = keepOnlyWatchCapabilities() ? HelperState::Capable : HelperState::Incapable;
    s::platform::linux_impl::WatcherService service(kChannel, state);
    return service.run();
}
