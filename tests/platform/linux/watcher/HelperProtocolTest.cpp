// The real ostrel-watcher as the program talks to it: what it answers, what it refuses, and
// that any frame breaking the protocol ends the connection.
#include "platform/ErrorCodes.h"
#include "platform/linux/HelperProcess.h"
#include "platform/linux/WatcherFrames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace {

using namespace s::platform;
using namespace s::platform::linux_impl;
namespace frames = watcher_frames;

class Connection {
public:
    Connection() { EXPECT_EQ(HelperProcess::start(OSTREL_WATCHER_EXECUTABLE, m_process), 0); }

    void send(const std::string& bytes)
    {
        ASSERT_EQ(::send(m_process->channel(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // The next frame, or false when the helper closed the channel (or said nothing for 5 s).
    bool next(frames::Frame& frame, std::string& payload)
    {
        for (;;) {
            std::size_t size = 0;
            const frames::Status status = frames::peekFrame(m_in, frame, size);
            EXPECT_NE(status, frames::Status::Malformed);
            if (status == frames::Status::Complete) {
                payload.assign(frame.payload);
                m_in.erase(0, size);
                frame.payload = payload;
                return true;
            }
            pollfd channel{m_process->channel(), POLLIN, 0};
            if (::poll(&channel, 1, 5000) != 1)
                return false;
            char buffer[4096];
            const ssize_t got = ::recv(m_process->channel(), buffer, sizeof buffer, 0);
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

    bool closedByHelper()
    {
        frames::Frame frame;
        std::string payload;
        return !next(frame, payload);
    }

private:
    std::unique_ptr<HelperProcess> m_process;
    std::string m_in;
};

std::string openFrame()
{
    std::string out;
    frames::appendOpen(out);
    return out;
}

TEST(HelperProtocolTest, PathsOfTheWrongFormOrNoDirectoryAreRefusedAndTheConnectionGoesOn)
{
    s::testing::TempFolder folder;
    std::ofstream(folder.string() + "/file") << "x";
    Connection helper;
    const frames::Hello hello = helper.hello();
    EXPECT_EQ(hello.version, frames::kProtocolVersion);
    helper.send(openFrame());
    const std::pair<std::string, int> refused[] = {
        {"relative", kErrorBadPathName},
        {folder.string() + "/..", kErrorBadPathName},
        {folder.string() + "/file", kErrorBadPathName},
        {folder.string() + "/missing", kErrorFileNotFound},
    };
    std::uint32_t id = 1;
    for (const auto& [path, error] : refused) {
        std::string request;
        frames::appendWatch(request, id, path);
        helper.send(request);
        // A helper without the capabilities (an unprivileged test run) refuses everything alike.
        EXPECT_EQ(helper.answerTo(id), hello.state == frames::HelperState::Capable ? error : kErrorAccessDenied) << path;
        ++id;
    }
    std::string request;
    frames::appendWatch(request, id, folder.string());
    helper.send(request);
    EXPECT_EQ(helper.answerTo(id), hello.state == frames::HelperState::Capable ? kErrorSuccess : kErrorAccessDenied);
}

TEST(HelperProtocolTest, AFrameThatBreaksTheProtocolEndsTheConnection)
{
    std::string watchFirst;
    frames::appendWatch(watchFirst, 1, "/");
    std::string helloFromTheProgram;
    frames::appendHello(helloFromTheProgram, {frames::kProtocolVersion, frames::HelperState::Capable});
    std::string otherVersion = openFrame();
    otherVersion[frames::kHeaderSize] = '\x7f';
    std::string longPath = openFrame();
    frames::appendWatch(longPath, 1, "/" + std::string(frames::kPathLimit, 'a'));
    std::string huge = openFrame();
    huge.replace(0, 4, "\xff\xff\xff\x7f", 4);
    const std::pair<const char*, std::string> cases[] = {
        {"bytes that are no frame", "GET / HTTP/1.1\r\n\r\n"},
        {"a second open", openFrame() + openFrame()},
        {"a watch before the open", watchFirst},
        {"another protocol version", otherVersion},
        {"a frame only the helper sends", openFrame() + helloFromTheProgram},
        {"a length over the limit", huge},
        {"a path longer than any the helper takes", longPath},
    };
    for (const auto& [what, bytes] : cases) {
        Connection helper;
        helper.hello();
        helper.send(bytes);
        EXPECT_TRUE(helper.closedByHelper()) << what;
    }
}

TEST(HelperProtocolTest, WithoutItsChannelTheHelperRefusesToRun)
{
    char name[] = "ostrel-watcher";
    char* argv[] = {name, nullptr};
    char* environment[] = {nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, OSTREL_WATCHER_EXECUTABLE, nullptr, nullptr, argv, environment), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
