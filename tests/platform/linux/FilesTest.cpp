/*
 * Tests the file helpers against real files in temporary folders: reading, clearing away
 * temporaries that writers left, the permissions of written files and folders, moving a damaged
 * file aside and finding the configuration folder. Each test runs a table of cases and labels a
 * failure with its path, name or inputs. The tests that change process state, the umask and the
 * XDG_CONFIG_HOME and HOME variables, put it back afterwards: the umask by hand, the variables
 * through ScopedEnvironment.
 */
#include "platform/Files.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using s::testing::ScopedEnvironment;
using s::testing::TempFolder;

TEST(Files, ReadFileTakesOnlyRegularFilesAndNeverWaits)
{
    TempFolder dir;
    dir.write("plain.xml", "<a/>");
    fs::create_directory(dir.path() / "folder.xml");
    // Opened without O_NONBLOCK, a FIFO with no writer would keep this test waiting for good.
    ASSERT_EQ(::mkfifo(dir.file("fifo.xml").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int error;
    };
    // Errors are errno values: 0 means the bytes were read, and the FIFO and the device are
    // refused with EINVAL as not being regular files.
    const Case cases[] = {
        {dir.file("plain.xml"), 0},
        {dir.file("none.xml"), ENOENT},
        {dir.file("folder.xml"), EISDIR},
        {dir.file("fifo.xml"), EINVAL},
        {"/dev/zero", EINVAL},  // a device would otherwise be read up to the size limit
    };
    for (const Case& c : cases) {
        // Starts non-empty so the check below shows that a failed read leaves bytes empty.
        std::string bytes = "stale";
        s::platform::FileStamp stamp;
        EXPECT_EQ(s::platform::readFile(c.path, bytes, &stamp).error, c.error) << c.path;
        EXPECT_EQ(bytes, c.error == 0 ? "<a/>" : "") << c.path;
        // The stamp records an existing file only when the read succeeded.
        EXPECT_EQ(stamp.exists, c.error == 0) << c.path;
    }
}

TEST(Files, LeftTemporariesAreOnlyTheWritersOwnRegularFilesOfTheirAge)
{
    enum class Kind { File, Folder, Link };
    struct Case {
        const char* name;
        Kind kind;
        bool old;
        bool removedAtAnyAge;
        bool removedAtAMinute;
    };
    // Only regular files are removed whose names are a dot, the target's name and the writer's
    // temporary suffix followed by exactly six letters or digits; five, seven or a "!" do not
    // match, nor do another file's name or a name without the dot.
    const Case cases[] = {
        {".settings.xml.ostrel-tmp-a1B2c3", Kind::File, true, true, true},
        {".settings.xml.ostrel-tmp-Zz9Yy8", Kind::File, false, true, false},
        {".settings.xml.backup", Kind::File, true, false, false},
        {".settings.xml.old123", Kind::File, true, false, false},
        {".settings.xml.ostrel-tmp-a1B2c", Kind::File, true, false, false},
        {".settings.xml.ostrel-tmp-a1B2c34", Kind::File, true, false, false},
        {".settings.xml.ostrel-tmp-a1B2c!", Kind::File, true, false, false},
        {".other.xml.ostrel-tmp-a1B2c3", Kind::File, true, false, false},
        {"settings.xml.ostrel-tmp-a1B2c3", Kind::File, true, false, false},
        {".settings.xml.ostrel-tmp-f0Ld3r", Kind::Folder, true, false, false},
        {".settings.xml.ostrel-tmp-l1Nk00", Kind::Link, true, false, false},
        {"settings.xml", Kind::File, true, false, false},
    };
    // minAge 0 removes matching files of any age; 60 keeps the one written just now and removes
    // the one dated two minutes back.
    for (int minAge : {0, 60}) {
        TempFolder dir;
        const auto twoMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
        for (const Case& c : cases) {
            const fs::path path = dir.path() / c.name;
            if (c.kind == Kind::Folder)
                fs::create_directory(path);
            else if (c.kind == Kind::Link)
                fs::create_symlink("settings.xml", path);
            else
                dir.write(c.name, "x");
            // A link keeps its own time, since last_write_time follows a link to its target and
            // settings.xml is written only after the link.
            if (c.old && c.kind != Kind::Link)
                fs::last_write_time(path, twoMinutesAgo);
        }
        s::platform::removeLeftTemporaries(dir.file("settings.xml"), minAge);
        for (const Case& c : cases) {
            const bool removed = minAge == 0 ? c.removedAtAnyAge : c.removedAtAMinute;
            // symlink_status looks at the entry itself, so a link counts as present whatever its
            // target.
            EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() / c.name)), !removed) << c.name << " at " << minAge;
        }
    }
}

TEST(Files, NewFilesAndFoldersAreTheOwnersOnlyOrAsTheUmaskAllows)
{
    using s::platform::NewFileMode;
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    struct Case {
        NewFileMode mode;
        mode_t umask;
        int file;
        int folder;
    };
    // With AsUmaskAllows a file gets 0666 and a folder 0777 less the umask, so 027 gives 0640 and
    // 0750; OwnerOnly gives 0600 and 0700 even under umask 022.
    const Case cases[] = {
        {NewFileMode::OwnerOnly, 022, 0600, 0700},
        {NewFileMode::AsUmaskAllows, 022, 0644, 0755},
        {NewFileMode::AsUmaskAllows, 027, 0640, 0750},
        {NewFileMode::AsUmaskAllows, 077, 0600, 0700},
    };
    // Saves the process umask to restore after the loop, since each case sets its own.
    const mode_t before = ::umask(022);
    for (const Case& c : cases) {
        ::umask(c.umask);
        TempFolder dir;
        const std::string file = dir.file("made/deeper/log.htm");
        // Writing into made/deeper creates both missing folders, and each gets the folder mode.
        ASSERT_TRUE(s::platform::writeFileDurably(file, "page", nullptr, c.mode).ok());
        EXPECT_EQ(modeOf(file), c.file) << std::oct << c.umask;
        EXPECT_EQ(modeOf(dir.file("made/deeper")), c.folder) << std::oct << c.umask;
        EXPECT_EQ(modeOf(dir.file("made")), c.folder) << std::oct << c.umask;
        ASSERT_TRUE(s::platform::makeFolders(dir.file("other"), c.mode).ok());
        EXPECT_EQ(modeOf(dir.file("other")), c.folder) << std::oct << c.umask;
        // A replaced file keeps its permissions, whatever the mode.
        ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
        ASSERT_TRUE(s::platform::writeFileDurably(file, "again", nullptr, c.mode).ok());
        EXPECT_EQ(modeOf(file), 0604);
        EXPECT_EQ(s::testing::readWhole(file), "again");
    }
    ::umask(before);
}

TEST(Files, MoveAsideTakesTheFirstFreeNumberedName)
{
    struct Case {
        std::vector<const char*> taken;
        const char* used;
    };
    // Names are tried as the given target, then with -1, -2 and so on; the first free one wins, so
    // a gap at -1 is filled before -2.
    const Case cases[] = {
        {{}, "s.xml.broken"},
        {{"s.xml.broken"}, "s.xml.broken-1"},
        {{"s.xml.broken", "s.xml.broken-1"}, "s.xml.broken-2"},
        {{"s.xml.broken", "s.xml.broken-2"}, "s.xml.broken-1"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        dir.write("s.xml", "damaged");
        for (const char* name : c.taken)
            dir.write(name, name);
        std::string used;
        ASSERT_TRUE(s::platform::moveAside(dir.file("s.xml"), dir.file("s.xml.broken"), &used).ok()) << c.used;
        EXPECT_EQ(used, dir.file(c.used));
        EXPECT_EQ(s::testing::readWhole(used), "damaged");
        EXPECT_FALSE(fs::exists(dir.file("s.xml")));
        // Each taken name was written with its own name as content, so changed content means that
        // backup was overwritten.
        for (const char* name : c.taken)
            EXPECT_EQ(s::testing::readWhole(dir.file(name)), name) << "a backup was replaced";
    }
}

TEST(Files, ConfigHomeIsAnAbsoluteXdgConfigHomeElseTheHomeFoldersConfig)
{
    ScopedEnvironment saved({"XDG_CONFIG_HOME", "HOME"});
    // Without a usable HOME the user's entry in the password database names the home folder.
    const struct passwd* user = ::getpwuid(::getuid());
    // Empty when the database gives no absolute home, which then is the expected result for the
    // cases that fall through to it.
    const std::string fromDatabase =
        user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/' ? std::string(user->pw_dir) + "/.config" : "";
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/conf", "/home/ann", "/srv/conf"},
        {"/srv/conf", nullptr, "/srv/conf"},
        {"conf", "/home/ann", "/home/ann/.config"},  // a relative path is ignored
        {"", "/home/ann", "/home/ann/.config"},
        {nullptr, "/home/ann", "/home/ann/.config"},
        {nullptr, nullptr, fromDatabase},
        {nullptr, "ann", fromDatabase},
        {"conf", "", fromDatabase},
    };
    for (const Case& c : cases) {
        // A nullptr value stands for an unset variable, as the "(unset)" label in the failure
        // message shows.
        ScopedEnvironment::set("XDG_CONFIG_HOME", c.xdgConfigHome);
        ScopedEnvironment::set("HOME", c.home);
        EXPECT_EQ(s::platform::configHome(), c.expected)
            << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
