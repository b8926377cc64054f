#pragma once

// The real program's console front-end, run as a child process with its output and errors read
// through pipes, and the lines it prints.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace console_test {

using namespace std::chrono_literals;

inline int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
}

// A variable of the program's environment: set to value, or removed when there is none.
struct Variable {
    std::string name;
    std::optional<std::string> value;
};

// Who the program runs as: the test's own user, or the unprivileged user nobody (a root test
// then covers what users without privileges get).
enum class User { Caller, Nobody };

inline constexpr uid_t kNobody = 65534;

// The program, copied where nobody may run it (the build tree need not be open to everyone).
inline const std::string& executableFor(User user)
{
    static const std::string built = OSTREL_EXECUTABLE;
    if (user == User::Caller)
        return built;
    static const s::testing::TempFolder folder;
    static const std::string copy = [] {
        namespace fs = std::filesystem;
        const fs::path target = folder.path() / "ostrel";
        std::error_code error;
        fs::permissions(folder.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write, error);
        fs::copy_file(built, target, fs::copy_options::overwrite_existing, error);
        return target.string();
    }();
    return copy;
}

// The real program, with its standard output and error read through pipes.
class Program {
public:
    explicit Program(const std::vector<std::string>& arguments, const std::vector<Variable>& environment = {},
                     User user = User::Caller)
        : Program(executableFor(user), arguments, environment, user)
    {
    }

    // Another executable (a copy of the program elsewhere, or a program that starts it).
    Program(const std::string& executable, const std::vector<std::string>& arguments,
            const std::vector<Variable>& environment = {}, User user = User::Caller)
    {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::setenv("TZ", "UTC0", 1);
            for (const Variable& v : environment) {
                if (v.value)
                    ::setenv(v.name.c_str(), v.value->c_str(), 1);
                else
                    ::unsetenv(v.name.c_str());
            }
            if (user == User::Nobody &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(126);
            std::vector<char*> argv;
            std::string program = executable;
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~Program()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
        if (m_err >= 0)
            ::close(m_err);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& out() const { return m_outText; }
    const std::string& err() const { return m_errText; }

    // Reads until the output (or error) holds text, or the time is up.
    bool waitFor(const std::string& text, bool onError = false, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while ((onError ? m_errText : m_outText).find(text) == std::string::npos) {
            const int left = millisecondsUntil(deadline);
            if (left <= 0 || !readSome(left))
                return false;
        }
        return true;
    }

    void send(int signal) { ::kill(m_pid, signal); }

    // Sends the signal and reads everything until the program has ended; its exit status.
    int stop(int signal = SIGTERM)
    {
        send(signal);
        return waitForEnd();
    }

    int waitForEnd()
    {
        while (readSome(10000)) {
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Reads what one read takes (up to 64 KiB of each stream), waiting up to limit for it; false
    // when nothing came.
    bool readOnce(std::chrono::milliseconds limit) { return readSome(static_cast<int>(limit.count())); }

    // Whether the program has written output that is still waiting in the pipe.
    bool waitForUnreadOutput(std::chrono::milliseconds limit = 10s)
    {
        pollfd out{m_out, POLLIN, 0};
        return ::poll(&out, 1, static_cast<int>(limit.count())) > 0;
    }

    // Reads only the error stream, leaving the output unread, until the program has ended (its
    // error stream closes) or the time is up; whether it ended.
    bool endsWithin(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_err >= 0) {
            const int left = millisecondsUntil(deadline);
            if (left <= 0 || !readSome(left, Streams::ErrorOnly))
                return false;
        }
        return true;
    }

    // The reader goes away.
    void closeOutput()
    {
        ::close(m_out);
        m_out = -1;
    }

private:
    enum class Streams { Both, ErrorOnly };

    // False at the end of the streams read or when nothing came in time.
    bool readSome(int milliseconds, Streams streams = Streams::Both)
    {
        pollfd fds[2] = {{streams == Streams::Both ? m_out : -1, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0)
            return false;
        if (::poll(fds, 2, milliseconds) <= 0)
            return false;
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? m_out : m_err;
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            char buffer[65536];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? m_outText : m_errText).append(buffer, static_cast<std::size_t>(got));
                any = true;
            } else if (got == 0) {
                ::close(fd);
                fd = -1;
                any = true;
            }
        }
        return any;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_ended = false;
    std::string m_outText;
    std::string m_errText;
};

struct Line {
    std::string time, change, name, size, folder, extension, process;
};

inline std::vector<Line> linesOf(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        std::vector<std::string> cells;
        std::size_t cell = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', cell);
            cells.push_back(line.substr(cell, tab - cell));
            if (tab == std::string::npos)
                break;
            cell = tab + 1;
        }
        EXPECT_EQ(cells.size(), 7u) << "not a line of seven cells: " << line;
        if (cells.size() == 7)
            lines.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    return lines;
}

inline std::string lineText(const Line& line)
{
    return line.change + " | " + line.name + " | " + line.size + " | " + line.folder + " | " + line.extension;
}

}  // namespace console_test
