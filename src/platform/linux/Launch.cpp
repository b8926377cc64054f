#include "platform/linux/Launch.h"

#include "foundation/AsciiCase.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace s::platform {

bool openWithDesktop(const std::string& target, OpenedCallback opened)
{
    const auto refused = [&opened] {
        if (opened)
            opened(false);
        return false;
    };
    if (target.empty())
        return refused();
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The handler starts with the signals as a fresh program has them, whatever this one blocks
    // or ignores for itself (the stop signals, SIGPIPE).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return refused();
    // The handler may live as long as the application it starts; someone must collect it. It
    // ends with 0 once the target is handed to a program, and with a failure when none took it.
    std::thread([pid, opened = std::move(opened)] {
        int status = 0;
        pid_t reaped = -1;
        while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (opened)
            opened(reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }).detach();
    return true;
}

bool openWebPage(const std::string& address, OpenedCallback opened)
{
    if (!base::startsWithIgnoringAsciiCase(address, "https://") && !base::startsWithIgnoringAsciiCase(address, "http://")) {
        if (opened)
            opened(false);
        return false;
    }
    return openWithDesktop(address, std::move(opened));
}

}  // namespace s::platform
