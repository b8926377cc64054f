// The paths a watch request may name, as the helper opens them. What another user cannot reach is
// tested with the real helper (tests/platform/linux/watcher); here the form and the links.
#include "platform/ErrorCodes.h"
#include "platform/linux/Descriptors.h"
#include "platform/linux/WatcherFrames.h"
#include "platform/linux/watcher/WatchRequest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace s::platform;
using namespace s::platform::linux_impl;

TEST(WatchRequestTest, OnlyAbsoluteDirectoriesReachedWithoutLinksOrDotComponentsAreServed)
{
    s::testing::TempFolder folder;
    const std::string dir = folder.string();
    std::ofstream(dir + "/file") << "x";
    std::filesystem::create_directory(dir + "/sub");
    std::filesystem::create_directory_symlink(dir + "/sub", dir + "/link");
    struct Case {
        std::string path;
        int expected;
    };
    const Case cases[] = {
        {"/", kErrorSuccess},
        {dir, kErrorSuccess},
        {dir + "/sub", kErrorSuccess},
        {"", kErrorBadPathName},
        {"relative/path", kErrorBadPathName},
        {dir + "/sub/..", kErrorBadPathName},
        {dir + "/../" + folder.path().filename().string(), kErrorBadPathName},
        {dir + "/./sub", kErrorBadPathName},
        {dir + "//sub", kErrorBadPathName},
        {dir + "/", kErrorBadPathName},
        {dir + std::string("\0x", 2), kErrorBadPathName},
        {dir + "/file", kErrorBadPathName},
        {dir + "/file/below", kErrorBadPathName},
        {dir + "/missing", kErrorFileNotFound},
        {"/" + std::string(watcher_frames::kPathLimit, 'a'), kErrorNameTooLong},
        // A link is never followed, whatever it leads to: what is asked for is what is watched.
        {dir + "/link", kErrorAccessDenied},
        {dir + "/link/below", kErrorAccessDenied},
        {"/proc/self/root", kErrorAccessDenied},
        {"/proc/self/cwd", kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        int directory = -1;
        EXPECT_EQ(openWatchPath(c.path, directory), c.expected) << c.path;
        EXPECT_EQ(directory >= 0, c.expected == kErrorSuccess) << c.path;
        if (directory >= 0) {
            struct stat opened {};
            struct stat named {};
            EXPECT_EQ(::fstat(directory, &opened), 0);
            EXPECT_EQ(::stat(c.path.c_str(), &named), 0);
            EXPECT_EQ(opened.st_ino, named.st_ino) << c.path;
        }
        closeQuietly(directory);
    }
}

// A folder not there yet: the deepest folder the user reaches stands in, with the names below it;
// what cannot be reached or is no directory is refused as before.
TEST(WatchRequest, AFolderNotThereYetOpensTheDeepestFolderFound)
{
    s::testing::TempFolder folder;
    const std::string dir = folder.path().string();
    std::ofstream(dir + "/file") << "x";
    std::filesystem::create_directory(dir + "/sub");
    std::filesystem::create_directory_symlink(dir + "/sub", dir + "/link");
    struct Case {
        std::string path;
        int expected;
        std::string found;
        std::string missing;
    };
    const Case cases[] = {
        {dir + "/sub", kErrorSuccess, dir + "/sub", ""},
        {dir + "/missing", kErrorSuccess, dir, "missing"},
        {dir + "/sub/a/b", kErrorSuccess, dir + "/sub", "a/b"},
        {dir + "/file/below", kErrorBadPathName, "", ""},
        {dir + "/link/missing", kErrorAccessDenied, "", ""},
    };
    for (const Case& c : cases) {
        int directory = -1;
        std::string missing;
        EXPECT_EQ(openWatchPath(c.path, directory, &missing), c.expected) << c.path;
        EXPECT_EQ(missing, c.missing) << c.path;
        if (directory >= 0) {
            struct stat opened {};
            struct stat named {};
            EXPECT_EQ(::fstat(directory, &opened), 0);
            EXPECT_EQ(::stat(c.found.c_str(), &named), 0);
            EXPECT_EQ(opened.st_ino, named.st_ino) << c.path;
        }
        EXPECT_EQ(directory >= 0, c.expected == kErrorSuccess) << c.path;
        closeQuietly(directory);
    }
}

}  // namespace
