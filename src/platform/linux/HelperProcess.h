#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace s::platform::linux_impl {

// The watcher helper as a child process, with the program's end of their socket pair. The
// helper gets the other end as descriptor 3, an empty environment, default signal handling and
// a session of its own (a terminal's Ctrl+C is for the program, which then ends it in order).
class HelperProcess {
public:
    // Starts the executable at path. Returns 0 or the errno of the failure: ENOENT when there is
    // no such file, EACCES when this user may not run it.
    static int start(const std::string& path, std::unique_ptr<HelperProcess>& process);
    // Closes the channel, which ends the helper, and waits for it (killing it after a second).
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    int channel() const { return m_channel; }
    pid_t pid() const { return m_pid; }

private:
    HelperProcess(pid_t pid, int channel) : m_pid(pid), m_channel(channel) {}

    pid_t m_pid;
    int m_channel;
};

}  // namespace s::platform::linux_impl
