// Watch requests of a member of the helper's group, made by hand over the channel: the helper
// looks each path up with the member's own rights, so that whatever the member cannot reach gets
// one answer, whatever is there, and follows no symbolic link.
#include "HelperConnection.h"

#include "platform/ErrorCodes.h"
#include "support/InstalledWatcher.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace s::platform;
namespace fs = std::filesystem;

TEST(MemberRequestsTest, WhatTheMemberCannotReachGetsOneAnswerWhateverIsThere)
{
    s::testing::TempFolder tree;
    std::string whyNot;
    const fs::path helper = tree.path() / "ostrel-watcher";
    if (!s::testing::installWatcher(OSTREL_WATCHER_EXECUTABLE, helper, whyNot))
        GTEST_SKIP() << whyNot;
    s::testing::openToEveryone(tree.path(), tree.path());

    // root's folder that only root may search, with a file and a folder in it.
    const fs::path locked = tree.path() / "locked";
    fs::create_directories(locked / "folder");
    std::ofstream(locked / "file") << "x";
    fs::permissions(locked, fs::perms::owner_all);
    // The member's own folder, with links to both places.
    const fs::path mine = tree.path() / "mine";
    fs::create_directories(mine / "sub");
    std::ofstream(mine / "file") << "x";
    fs::create_directory_symlink(locked, mine / "to-locked");
    fs::create_directory_symlink(mine / "sub", mine / "to-sub");
    for (const fs::path& own : {mine, mine / "sub", mine / "file", mine / "to-locked", mine / "to-sub"})
        ASSERT_EQ(::lchown(own.c_str(), s::testing::kUnprivilegedUser, s::testing::kUnprivilegedUser), 0) << own;

    watcher_test::HelperConnection member(s::testing::asUnprivilegedUser(true), helper.string());
    ASSERT_EQ(member.hello().state, watcher_test::frames::HelperState::Capable);
    member.open();
    struct Case {
        const char* what;
        fs::path path;
        int expected;
    };
    const Case cases[] = {
        // Inside a folder the member cannot search: the same answer for anything and nothing.
        {"a file in the locked folder", locked / "file", kErrorAccessDenied},
        {"a folder in the locked folder", locked / "folder", kErrorAccessDenied},
        {"nothing in the locked folder", locked / "nothing-here", kErrorAccessDenied},
        {"below nothing in the locked folder", locked / "nothing-here" / "deeper", kErrorAccessDenied},
        // A link is refused whatever it leads to.
        {"the member's link to the locked folder", mine / "to-locked", kErrorAccessDenied},
        {"the member's link to its own folder", mine / "to-sub", kErrorAccessDenied},
        {"the process's root through /proc", "/proc/self/root", kErrorAccessDenied},
        // What the member can see for itself is told as it is.
        {"the locked folder itself", locked, kErrorSuccess},
        {"the member's folder", mine / "sub", kErrorSuccess},
        // Nothing there yet: watched from when it comes, as the member could see it come.
        {"nothing in the member's folder", mine / "nothing-here", kErrorSuccess},
        {"below nothing in the member's folder", mine / "nothing-here" / "deeper", kErrorSuccess},
        {"a file in the member's folder", mine / "file", kErrorBadPathName},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(member.watch(id, c.path.string()), c.expected) << c.what << ": " << c.path;
        ++id;
    }
}

}  // namespace
