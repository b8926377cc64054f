/*
 * Checks that splitAtNearestAncestor splits a path that is not there into its deepest existing
 * directory and the relative rest. It must also fail and set errno for paths that already exist as
 * directories or that contain . or .. components.
 */
#include "platform/linux/NearestAncestor.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using s::platform::linux_impl::splitAtNearestAncestor;

TEST(NearestAncestor, SplitsWhatIsNotThereFromTheDirectoryItLiesIn)
{
    s::testing::TempFolder dir;
    const std::string top = dir.string();
    fs::create_directories(dir.path() / "a/b");
    // A regular file under a, so paths through it split at a rather than at the file.
    std::ofstream(dir.path() / "a/file") << "x";
    struct Case {
        std::string path;
        bool split;
        std::string ancestor;
        std::string rest;
        int error;
    };
    // Trailing and doubled slashes show how the parts come back: the rest loses its trailing slash
    // while the ancestor keeps "//a" as written.
    const Case cases[] = {
        {top + "/a/b", false, {}, {}, EEXIST},
        {top + "/a/b/", false, {}, {}, EEXIST},
        {top + "/a/b/c", true, top + "/a/b", "c", 0},
        {top + "/a/x/y/z/", true, top + "/a", "x/y/z", 0},
        {top + "//a//x", true, top + "//a", "x", 0},
        // A file on the way may still be replaced by a directory.
        {top + "/a/file", true, top + "/a", "file", 0},
        {top + "/a/file/below", true, top + "/a", "file/below", 0},
        {top + "/a/x/../b", false, {}, {}, EINVAL},
        {top + "/a/x/./y", false, {}, {}, EINVAL},
        {"/", false, {}, {}, EEXIST},
    };
    for (const Case& c : cases) {
        std::string ancestor;
        std::string rest;
        // Cleared before each call, so the errno checked comes from that call alone.
        errno = 0;
        EXPECT_EQ(splitAtNearestAncestor(c.path, ancestor, rest), c.split) << c.path;
        if (c.split) {
            EXPECT_EQ(ancestor, c.ancestor) << c.path;
            EXPECT_EQ(rest, c.rest) << c.path;
        } else {
            EXPECT_EQ(errno, c.error) << c.path;
        }
    }
}

}  // namespace
