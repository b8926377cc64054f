#pragma once

#include <string>

namespace s::platform {

// A lock that one process at a time holds on a file for as long as it keeps it, released by the
// kernel however the process ends (a kill -9 included). The file holds the holder's pid, so
// another process can tell whom it waits for. The file is never opened through a symbolic link.
class ProcessLock {
public:
    enum class State {
        Held,
        // Another process holds it; otherPid tells which (0 when it could not be read).
        HeldByOther,
        // The file could not be opened or locked (error), or a symbolic link is in its place
        // (ELOOP).
        Failed,
    };
    struct Result {
        State state = State::Failed;
        int otherPid = 0;
        int error = 0;
    };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock without waiting; the file is made (mode 0600) when missing.
    Result take(const std::string& path);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// This process's id.
int currentProcessId();

// The folder for the user's state files: $XDG_STATE_HOME when it is an absolute path, else the
// home folder's ".local/state"; empty when the user has no home folder.
std::string stateHome();

}  // namespace s::platform
