/*
 * Starts openbox in the background and waits until the root window has a client list, returning
 * its process id for stopWindowManager.
 */
#include "WindowManager.h"

#include "Eventually.h"
#include "ScreenCapture.h"

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace s::testing {

int startOpenbox(std::string* error)
{
    if (runCommand("command -v openbox >/dev/null") != 0) {
        *error = "openbox is not installed (scripts/setup.sh installs it)";
        return 0;
    }
    std::string pid;
    // The status is echo's, so the pid that $! printed is checked too.
    if (runCommand("openbox --sm-disable >/dev/null 2>&1 & echo $!", &pid) != 0 || std::atoi(pid.c_str()) <= 0) {
        *error = "openbox could not be started";
        return 0;
    }
    const int started = std::atoi(pid.c_str());
    if (!eventually([] { return runCommand("xprop -root _NET_CLIENT_LIST | grep -q WINDOW") == 0; }, 30)) {
        stopWindowManager(started);
        *error = "openbox did not start";
        return 0;
    }
    return started;
}

void stopWindowManager(int pid)
{
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

}  // namespace s::testing
