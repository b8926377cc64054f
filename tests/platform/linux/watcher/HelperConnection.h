/*
 * Gives a test one end of a stream socket to a watcher helper and reads the helper's frames off it
 * as they arrive. Either constructor starts the helper: the first goes through HelperProcess,
 * which keeps the channel and the process; the second spawns a launcher with the other end of a
 * socket pair as descriptor 3, and this object then owns the channel and reaps the child. Received
 * bytes pile up in m_in, with m_used marking how far frames have been taken, and next() cuts whole
 * frames out of them. Tests call hello() first, then open(), then watch() or answerTo() for each
 * request.
 */
#pragma once

// The program's end of a channel to the real ostrel-watcher, reading its frames as they come.
#include "platform/linux/HelperProcess.h"
#include "platform/linux/WatcherFrames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace watcher_test {

namespace frames = s::platform::linux_impl::watcher_frames;

class HelperConnection {
public:
    // The helper at path, started as the program starts it.
    explicit HelperConnection(const std::string& helper)
    {
        EXPECT_EQ(s::platform::linux_impl::HelperProcess::start(helper, m_process), 0);
        // When start fails, m_process stays null and channel and pid stay -1. Here m_ownChannel
        // stays false, so the destructor does nothing itself.
        if (m_process) {
            m_channel = m_process->channel();
            m_pid = m_process->pid();
        }
    }

    // The helper started by a launcher (the words before it: setpriv's, to run it as another
    // user), with the channel as descriptor 3.
    HelperConnection(const std::vector<std::string>& launcher, const std::string& helper)
    {
        int ends[2];
        // If the pair cannot be made, the channel stays -1 and nothing is owned.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        std::vector<std::string> words = launcher;
        words.push_back(helper);
        std::vector<char*> argv;
        // argv points into words, so words must outlive the posix_spawn call below.
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the child gets the helper's end as descriptor 3. The SOCK_CLOEXEC originals are
        // closed across the exec.
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        // The helper starts with an empty environment.
        char* environment[] = {nullptr};
        pid_t pid = 0;
        // If the spawn fails, m_pid stays -1, but the channel is still kept and owned.
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        m_channel = ends[0];
        m_ownChannel = true;
    }

    ~HelperConnection()
    {
        if (!m_ownChannel)
            return;
        ::close(m_channel);
        if (m_pid > 0) {
            int status = 0;
            // Closing the channel above lets the helper end on its own. This waits up to 100 × 20
            // ms = 2 s for it before killing and reaping it.
            for (int i = 0; i < 100 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                ::usleep(20000);
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
    }

    HelperConnection(const HelperConnection&) = delete;
    HelperConnection& operator=(const HelperConnection&) = delete;

    int channel() const { return m_channel; }
    // The helper's own process (setpriv runs it in its own place).
    pid_t pid() const { return m_pid; }

    void send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a send to a closed helper into a failed assertion instead of a
        // SIGPIPE that would end the test run.
        ASSERT_EQ(::send(m_channel, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // The next frame, or false when the helper closed the channel (or said nothing for the wait).
    bool next(frames::Frame& frame, std::string& payload, int waitMs = 5000)
    {
        for (;;) {
            std::size_t size = 0;
            const frames::Status status = frames::peekFrame(std::string_view(m_in).substr(m_used), frame, size);
            EXPECT_NE(status, frames::Status::Malformed);
            if (status == frames::Status::Complete) {
                // frame.payload points into m_in, so it is copied out before m_in can be
                // compacted.
                payload.assign(frame.payload);
                m_used += size;
                // The buffer is compacted only after more than 1 MiB has been taken, so a run of
                // small frames does not shift m_in each time.
                if (m_used > (1 << 20)) {
                    m_in.erase(0, m_used);
                    m_used = 0;
                }
                // frame.payload now views the caller's string and stays valid after later reads.
                frame.payload = payload;
                return true;
            }
            if (status == frames::Status::Malformed)
                return false;
            pollfd channel{m_channel, POLLIN, 0};
            // The wait starts again after each chunk, so a frame that arrives slowly can take
            // longer than waitMs in total.
            const int ready = ::poll(&channel, 1, waitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // A result of 0 means nothing came within the wait.
            if (ready != 1)
                return false;
            char buffer[65536];
            const ssize_t got = ::recv(m_channel, buffer, sizeof buffer, 0);
            // 0 means the helper closed its end; a negative value is a receive error.
            if (got <= 0)
                return false;
            m_in.append(buffer, static_cast<std::size_t>(got));
        }
    }

    frames::Hello hello()
    {
        frames::Frame frame;
        std::string payload;
        frames::Hello hello;
        EXPECT_TRUE(next(frame, payload));
        EXPECT_EQ(frame.type, frames::Type::Hello);
        EXPECT_TRUE(frames::readHello(frame.payload, hello));
        return hello;
    }

    void open()
    {
        std::string request;
        frames::appendOpen(request);
        send(request);
    }

    // Asks for a watch of path and returns the answer.
    std::int32_t watch(std::uint32_t id, const std::string& path)
    {
        std::string request;
        frames::appendWatch(request, id, path);
        send(request);
        return answerTo(id);
    }

    // Answers are read in order, so the next frame must be the WatchStarted frame for this id.
    std::int32_t answerTo(std::uint32_t id)
    {
        frames::Frame frame;
        std::string payload;
        std::uint32_t watch = 0;
        std::int32_t error = -1;
        EXPECT_TRUE(next(frame, payload));
        EXPECT_EQ(frame.type, frames::Type::WatchStarted);
        EXPECT_TRUE(frames::readWatchStarted(frame.payload, watch, error));
        EXPECT_EQ(watch, id);
        return error;
    }

    // True on a close, but also on a 5 s silence or a malformed frame.
    bool closedByHelper()
    {
        frames::Frame frame;
        std::string payload;
        return !next(frame, payload);
    }

private:
    std::unique_ptr<s::platform::linux_impl::HelperProcess> m_process;
    int m_channel = -1;
    pid_t m_pid = -1;
    bool m_ownChannel = false;
    // m_in holds received bytes not yet dropped; m_used counts those already handed out as frames.
    std::string m_in;
    std::size_t m_used = 0;
};

}  // namespace watcher_test
