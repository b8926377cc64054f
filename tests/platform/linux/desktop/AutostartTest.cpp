/*
 * Checks two things: building the Exec value of a desktop entry, and writing, finding and removing
 * an autostart entry file in the autostart folder under XDG_CONFIG_HOME. Exec quotes arguments
 * that hold spaces, quotes or shell characters, doubles '%', and refuses what cannot be written.
 * The fixture's ScopedEnvironment member is built before SetUp points XDG_CONFIG_HOME at a fresh
 * temporary folder, so each test writes only there.
 */
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "platform/linux/desktop/Autostart.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

using s::testing::ScopedEnvironment;
using s::testing::TempFolder;

// Reads the whole file into a string so its exact contents can be compared.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopExecValueTest, QuotesWhereTheDesktopEntryRulesNeedIt)
{
    const struct {
        std::vector<std::string> command;
        std::string value;
    } cases[] = {
        {{"/usr/bin/ostrel", "-startup"}, "/usr/bin/ostrel -startup"},
        {{"/opt/my tools/ostrel", "-startup"}, "\"/opt/my tools/ostrel\" -startup"},
        {{"/opt/it's/ostrel"}, "\"/opt/it's/ostrel\""},
        {{"/opt/a\"b/ostrel"}, "\"/opt/a\\\\\"b/ostrel\""},
        {{"/opt/$HOME/ostrel"}, "\"/opt/\\\\$HOME/ostrel\""},
        {{"/opt/a`b`/ostrel"}, "\"/opt/a\\\\`b\\\\`/ostrel\""},
        // A backslash is quoted, then escaped as a string: four in the file.
        {{"/opt/a\\b/ostrel"}, "\"/opt/a\\\\\\\\b/ostrel\""},
        // '%' would start a field code.
        {{"/opt/100%/ostrel", "50%"}, "/opt/100%%/ostrel 50%%"},
        {{"/opt/x/ostrel", ""}, "/opt/x/ostrel \"\""},
        {{"/opt/new\nline/ostrel"}, "\"/opt/new\\nline/ostrel\""},
        {{"/opt/\xC3\xBC/ostrel"}, "/opt/\xC3\xBC/ostrel"},
    };
    for (const auto& c : cases) {
        std::string value;
        ASSERT_TRUE(s::platform::desktopExecValue(c.command, value)) << c.command[0];
        EXPECT_EQ(value, c.value) << c.command[0];
    }
    std::string value;
    // The executable's path may not hold '='; nothing but UTF-8 can be written; nothing empty runs.
    EXPECT_FALSE(s::platform::desktopExecValue({"/opt/a=b/ostrel"}, value));
    EXPECT_FALSE(s::platform::desktopExecValue({std::string("/opt/caf\xE9/ostrel")}, value));
    EXPECT_FALSE(s::platform::desktopExecValue({}, value));
    EXPECT_FALSE(s::platform::desktopExecValue({""}, value));
}

class AutostartTest : public ::testing::Test {
protected:
    // Every test gets a new temporary config folder, so an entry written in one test cannot reach
    // another.
    void SetUp() override { ScopedEnvironment::set("XDG_CONFIG_HOME", config.path().c_str()); }

    s::platform::AutostartEntry entry() const
    {
        // The executable path and the working folder both hold a space, so the Exec line written
        // must quote the path.
        return {"Quillon Ostrel", "/opt/my tools/ostrel", {"-startup"}, "/opt/my tools"};
    }

    ScopedEnvironment environment{"XDG_CONFIG_HOME"};
    TempFolder config;
};

TEST_F(AutostartTest, WritesTheEntryUnderItsNameAndRemovesIt)
{
    const std::string name = "Quillon Ostrel 1.11";
    const std::string path = config.path().string() + "/autostart/Quillon Ostrel 1.11.desktop";
    // The file name is the entry name plus ".desktop", in the autostart folder under
    // XDG_CONFIG_HOME.
    EXPECT_EQ(s::platform::autostartEntryPath(name), path);
    EXPECT_FALSE(s::platform::autostartEntryExists(name));

    ASSERT_TRUE(s::platform::writeAutostartEntry(name, entry()).ok());
    EXPECT_TRUE(s::platform::autostartEntryExists(name));
    EXPECT_EQ(contentsOf(path), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Version=1.0\n"
                                "Name=Quillon Ostrel\n"
                                "Exec=\"/opt/my tools/ostrel\" -startup\n"
                                "Path=/opt/my tools\n"
                                "Terminal=false\n"
                                "X-GNOME-Autostart-enabled=true\n");

    ASSERT_TRUE(s::platform::removeAutostartEntry(name).ok());
    EXPECT_FALSE(s::platform::autostartEntryExists(name));
    EXPECT_TRUE(s::platform::removeAutostartEntry(name).ok()) << "removing what is not there";
}

TEST_F(AutostartTest, NamesThatMakeNoFileNameAreRefused)
{
    // A slash in the name becomes '-'; an empty name or ".." gives no path, and writing under ".."
    // fails with EINVAL.
    EXPECT_EQ(s::platform::autostartEntryPath("a/b 1.0"), config.path().string() + "/autostart/a-b 1.0.desktop");
    EXPECT_EQ(s::platform::autostartEntryPath(""), "");
    EXPECT_EQ(s::platform::autostartEntryPath(".."), "");
    EXPECT_EQ(s::platform::writeAutostartEntry("..", entry()).error, EINVAL);
    auto relative = entry();
    relative.executable = "ostrel";
    // A relative executable path is refused with EINVAL.
    EXPECT_EQ(s::platform::writeAutostartEntry("x", relative).error, EINVAL);
}

TEST_F(AutostartTest, AFolderThatCannotBeWrittenLeavesNoEntry)
{
    // A file where the folder should be stops the write whoever runs the test.
    std::ofstream(config.path().string() + "/autostart") << "not a folder";
    const auto result = s::platform::writeAutostartEntry("Quillon Ostrel 1.11", entry());
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(s::platform::autostartEntryExists("Quillon Ostrel 1.11"));
}

}  // namespace
