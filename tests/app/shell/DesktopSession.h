#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace s::testing {

// A program started by the test, with its own additions to the environment; its standard
// output and error go to a file. Ended (SIGKILL) when the object goes, if still running.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
            const std::string& log);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return m_pid > 0; }
    int pid() const { return m_pid; }
    void signal(int number);
    // Waits up to limit for the end; the exit status (-1 when it was ended by a signal), or
    // nothing when it is still running.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    bool running();

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// An X server of the test's own beside the one the test runs under (another display).
class ExtraDisplay {
public:
    ExtraDisplay();
    ~ExtraDisplay();
    ExtraDisplay(const ExtraDisplay&) = delete;
    ExtraDisplay& operator=(const ExtraDisplay&) = delete;
    const std::string& name() const { return m_name; }

private:
    int m_pid = -1;
    std::string m_name;
};

// What xwininfo tells of a window.
struct WindowInfo {
    bool exists = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};
WindowInfo windowInfo(unsigned long id, const std::string& display = {});
// The windows whose name is exactly name (mapped or not), as xdotool finds them.
std::vector<unsigned long> windowsNamed(const std::string& name, const std::string& display = {});
// A window named exactly name that is shown now (the last one xdotool lists), or 0.
unsigned long shownWindowNamed(const std::string& name, const std::string& display = {});
// Polls (every 50 ms) until the test holds or the limit passes; whether it held.
bool eventually(const std::function<bool()>& test, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace s::testing
