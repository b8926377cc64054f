/*
 * Starts and ends the programs an end-to-end test needs and reads what X tells of windows through
 * command-line tools. Process builds its child's environment from this process's own with the
 * test's changes applied, spawns it with standard output and error appended to one log file, and
 * keeps the exit status once waitpid reports it; signal, running and the destructor all consult
 * that kept status, so a child already reaped is never signalled again. ExtraDisplay starts an
 * Xvfb server that picks its own display number and writes it down a pipe, which the constructor
 * reads to form the display name. The window helpers parse the text of xwininfo and xdotool, run
 * on another display when given its name, and eventually polls a condition until a deadline.
 */
#include "DesktopSession.h"

#include "ReadFirstLine.h"
#include "ScreenCapture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace s::testing {

namespace {

// The texts as the null-ended array of pointers exec takes; valid while the texts are.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    // The pointers point into the strings' own buffers, so the texts must be neither resized nor
    // destroyed before the spawn reads them; {"a", "b"} becomes {a, b, nullptr}.
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
                 const std::string& log)
{
    // The environment: this process's, with the test's changes.
    std::vector<std::string> variables;
    // An entry whose name the test changes is dropped whether the change sets or removes it;
    // {"DISPLAY", ":5"} drops DISPLAY=:0 here and adds DISPLAY=:5 below.
    for (char** each = environ; *each != nullptr; ++each) {
        const std::string entry = *each;
        // An entry without '=' gives npos to substr, so the whole entry counts as its name.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& change : environment)
            replaced = replaced || change.first == name;
        if (!replaced)
            variables.push_back(entry);
    }
    // A change without a value only removes: its variable was dropped above and nothing is added
    // back.
    for (const auto& [name, value] : environment) {
        if (value)
            variables.push_back(name + "=" + *value);
    }
    std::vector<char*> envp = pointersTo(variables);
    // A copy, since pointersTo needs strings it may point into and argv is const.
    std::vector<std::string> arguments = argv;
    std::vector<char*> args = pointersTo(arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is opened in the child as descriptor 1, appended to so that several processes can
    // share one file; the dup2 below then sends standard error to the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // When the spawn fails m_pid stays -1: started() is false, waitForExit returns nothing at once
    // and the destructor does nothing.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process()
{
    // running() reaps a child that has already ended, so only a live child is killed.
    if (running()) {
        ::kill(m_pid, SIGKILL);
        // Waits up to 5 s so the killed child is reaped and does not stay a zombie.
        waitForExit(std::chrono::seconds(5));
    }
}

void Process::signal(int number)
{
    // Nothing is sent once the status is kept, since the pid may then belong to another process.
    if (m_pid > 0 && !m_status)
        ::kill(m_pid, number);
}

std::optional<int> Process::waitForExit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls without blocking every 20 ms; once the status is kept, later calls return it without
    // calling waitpid. Any other result of waitpid, an error included, counts as still running
    // until the deadline.
    while (m_pid > 0 && !m_status) {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            // A normal exit keeps its code (exit(3) gives 3); an end by signal gives -1.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status;
}

bool Process::running()
{
    // A limit of zero makes exactly one non-blocking poll.
    return m_pid > 0 && !waitForExit(std::chrono::milliseconds(0));
}

ExtraDisplay::ExtraDisplay()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // Xvfb is given the write end's number and writes the display number it chose there; the file
    // actions leave that end open in the child.
    const std::string fd = std::to_string(fds[1]);
    // -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
    std::vector<std::string> arguments{"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> args = pointersTo(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child closes the read end, so only this process reads the number.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The name becomes ":" and the number, e.g. ":1"; when nothing is read within 20 s it stays
    // empty, which the tests check before use.
    if (const std::optional<std::string> number = readFirstLine(fds[0], std::chrono::seconds(20)))
        m_name = ":" + *number;
}

ExtraDisplay::~ExtraDisplay()
{
    // SIGTERM, then a blocking wait, so the server is gone before the destructor returns.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

namespace {

std::string onDisplay(const std::string& display)
{
    // An empty name adds nothing, and the tool uses this process's DISPLAY; ":7" gives "DISPLAY=:7
    // ".
    return display.empty() ? std::string() : "DISPLAY=" + display + " ";
}

int numberAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    // The first occurrence of the label, read by atoi past the spaces: "Width: 800" gives 800; a
    // missing label gives 0.
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

}  // namespace

WindowInfo windowInfo(unsigned long id, const std::string& display)
{
    std::string output;
    WindowInfo info;
    // A non-zero exit, as for a window that is gone, returns exists false with every number 0;
    // 2>&1 keeps the tool's error text out of the test's output.
    if (runCommand(onDisplay(display) + "xwininfo -id " + std::to_string(id) + " 2>&1", &output) != 0)
        return info;
    info.exists = true;
    info.x = numberAfter(output, "Absolute upper-left X:");
    info.y = numberAfter(output, "Absolute upper-left Y:");
    info.width = numberAfter(output, "Width:");
    info.height = numberAfter(output, "Height:");
    // xwininfo prints IsViewable as the map state of a window that is mapped with all its
    // ancestors.
    info.viewable = output.find("IsViewable") != std::string::npos;
    return info;
}

std::vector<unsigned long> windowsNamed(const std::string& name, const std::string& display)
{
    std::string output;
    // The name is anchored at both ends, so only exact names match; when the search fails the
    // output is empty and so is the list.
    runCommand(onDisplay(display) + "xdotool search --name '^" + name + "$' 2>/dev/null", &output);
    std::vector<unsigned long> ids;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            ids.push_back(std::strtoul(line.c_str(), nullptr, 10));
    }
    return ids;
}

unsigned long shownWindowNamed(const std::string& name, const std::string& display)
{
    unsigned long shown = 0;
    // The last viewable window listed wins; 0 when none is.
    for (unsigned long id : windowsNamed(name, display))
        shown = windowInfo(id, display).viewable ? id : shown;
    return shown;
}

bool eventually(const std::function<bool()>& test, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The test runs before the deadline is checked, so a condition already true returns true even
    // with a zero limit; after the deadline passes, false is returned without another try.
    while (!test()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace s::testing
