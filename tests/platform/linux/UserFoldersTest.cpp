/*
 * Checks reading the documents folder from the text of a user-dirs file and the fallback to the
 * home folder. A value must be double-quoted and either be absolute or begin with $HOME, followed
 * by a slash or by nothing. A trailing slash is dropped, escaped quotes are unescaped and the last
 * line wins. With no such file under the config folder, the home folder is used.
 */
#include "platform/linux/UserFolders.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(UserFoldersTest, ReadsTheDocumentsFolderAsTheDesktopWritesIt)
{
    const std::string home = "/home/anna";
    const struct {
        const char* text;
        std::string folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/anna/Documents"},
        {"# written by xdg-user-dirs-update\n  XDG_DOCUMENTS_DIR = \"$HOME/Dokumente\"", "/home/anna/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Quoted\\\" Files\"\n", "/home/anna/My \"Quoted\" Files"},
        // Set to the home folder itself: the desktop has no documents folder.
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/anna"},
        // The last line counts, as when the shell reads the file.
        {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/anna/b"},
        // Forms the desktop does not accept.
        {"XDG_DOCUMENTS_DIR=\"Documents\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/Documents\"\n", ""},
        {"XDG_DOCUMENTS_DIR=$HOME/Documents\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", ""},
        {"XDG_DOCUMENTS_DIRECTORY=\"/x\"\n", ""},
        {"", ""},
    };
    // Each case prints its input text when it fails, so the failing form can be found.
    for (const auto& c : cases)
        EXPECT_EQ(s::platform::documentsFolderIn(c.text, home), c.folder) << c.text;
}

TEST(UserFoldersTest, FallsBackToTheHomeFolder)
{
    s::testing::ScopedEnvironment environment{"HOME", "XDG_CONFIG_HOME"};
    s::testing::TempFolder home;
    s::testing::ScopedEnvironment::set("HOME", home.path().c_str());
    // With XDG_CONFIG_HOME given no value, the file is looked for under the home folder's .config,
    // which does not exist until the second half of the test.
    s::testing::ScopedEnvironment::set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(s::platform::homeFolder(), home.path().string());
    EXPECT_EQ(s::platform::documentsFolder(), home.path().string());

    std::filesystem::create_directories(home.path() / ".config");
    std::ofstream(home.path() / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    // $HOME in the file becomes the HOME variable's value, here the temporary folder.
    EXPECT_EQ(s::platform::documentsFolder(), home.path().string() + "/Papers");
}

}  // namespace
