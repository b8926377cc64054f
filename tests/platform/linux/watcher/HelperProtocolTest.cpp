// The real ostrel-watcher as the program talks to it: what it answers, what it refuses, and
// that any frame breaking the protocol ends the connection.
#include "HelperConnection.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using namespace s::platform;
using namespace s::platform::linux_impl;
namespace frames = watcher_frames;
using Connection = watcher_test::HelperConnection;

// An Open frame alone, used as a prefix for the other requests.
std::string openFrame()
{
    std::string out;
    frames::appendOpen(out);
    return out;
}

TEST(HelperProtocolTest, PathsOfTheWrongFormOrNoDirectoryAreRefusedAndTheConnectionGoesOn)
{
    s::testing::TempFolder folder;
    // A regular file, so the paths below can name something that is not a directory.
    std::ofstream(folder.string() + "/file") << "x";
    Connection helper(OSTREL_WATCHER_EXECUTABLE);
    const frames::Hello hello = helper.hello();
    EXPECT_EQ(hello.version, frames::kProtocolVersion);
    helper.send(openFrame());
    // A capable helper refuses each of these with kErrorBadPathName: a relative path, one with
    // "..", one naming a file, and one going below a file.
    const std::pair<std::string, int> refused[] = {
        {"relative", kErrorBadPathName},
        {folder.string() + "/..", kErrorBadPathName},
        {folder.string() + "/file", kErrorBadPathName},
        {folder.string() + "/file/below", kErrorBadPathName},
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
    // A folder not there yet is watched from when it comes.
    for (const std::string& path : {folder.string(), folder.string() + "/missing/deeper"}) {
        std::string request;
        frames::appendWatch(request, id, path);
        helper.send(request);
        EXPECT_EQ(helper.answerTo(id), hello.state == frames::HelperState::Capable ? kErrorSuccess : kErrorAccessDenied)
            << path;
        ++id;
    }
}

TEST(HelperProtocolTest, AFrameThatBreaksTheProtocolEndsTheConnection)
{
    // Without an Open first, this watch comes too early.
    std::string watchFirst;
    frames::appendWatch(watchFirst, 1, "/");
    std::string helloFromTheProgram;
    frames::appendHello(helloFromTheProgram, {frames::kProtocolVersion, frames::HelperState::Capable});
    std::string otherVersion = openFrame();
    // Overwrites the first payload byte of the Open frame, the byte this case treats as the
    // version.
    otherVersion[frames::kHeaderSize] = '\x7f';
    std::string longPath = openFrame();
    // The path is "/" plus kPathLimit letters, one character over the limit.
    frames::appendWatch(longPath, 1, "/" + std::string(frames::kPathLimit, 'a'));
    std::string huge = openFrame();
    // Replaces the first four header bytes with 0x7fffffff, which this case uses as a length over
    // the limit.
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
        // Each case gets a fresh helper, because each case is expected to end its connection.
        Connection helper(OSTREL_WATCHER_EXECUTABLE);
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
    // With no file actions, descriptor 3 is never set up, and the helper must exit with status 2.
    ASSERT_EQ(::posix_spawn(&pid, OSTREL_WATCHER_EXECUTABLE, nullptr, nullptr, argv, environment), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
