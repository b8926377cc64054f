/*
 * Checks the free functions that name a saved log: proposing a file name from a local time, taking
 * the title and folder back from a chosen path, finding a path not yet taken, and placing the
 * default folder under the documents folder.
 */
#include "view/LogFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

TEST(LogFileName, ProposedFromTheLocalTimeToTheMinute)
{
    // The name is LOG-, then two digits each for year, month and day, a hyphen, then hour and
    // minute. Seconds are dropped, so 03:04:05 and 03:04:59 give the same name, and the year keeps
    // only its last two digits, 2100 giving 00.
    const struct {
        s::platform::LocalTime time;
        const char* name;
    } cases[] = {
        {{2025, 1, 2, 3, 4, 5}, "LOG-250102-0304.htm"},
        {{2025, 1, 2, 3, 4, 59}, "LOG-250102-0304.htm"},
        {{2009, 12, 31, 23, 59, 0}, "LOG-091231-2359.htm"},
        {{2100, 10, 10, 10, 10, 10}, "LOG-001010-1010.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fa::proposedLogFileName(c.time), c.name);
}

TEST(LogFileName, TitleAndFolderOfTheChosenFile)
{
    // The title is the last component with its last extension cut, so my.log.html gives my.log. A
    // leading dot alone is no extension. A path without a slash keeps its whole text as the title,
    // and its folder is empty.
    const struct {
        const char* path;
        const char* title;
        const char* folder;
    } cases[] = {
        {"/home/u/Documents/Ostrel Logs/LOG-250102-0304.htm", "LOG-250102-0304", "/home/u/Documents/Ostrel Logs"},
        {"/tmp/my.log.html", "my.log", "/tmp"},
        {"/tmp/no-extension", "no-extension", "/tmp"},
        {"/tmp/.htm", ".htm", "/tmp"},
        {"/log.htm", "log", "/"},
        {"relative.htm", "relative.htm", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fa::logTitleOf(c.path), c.title) << c.path;
        EXPECT_EQ(fa::folderOf(c.path), c.folder) << c.path;
    }
}

TEST(LogFileName, AnUnusedPathKeepsEarlierLogsOfTheSameMinute)
{
    struct Case {
        const char* folder;
        const char* name;
        std::vector<std::string> taken;
        const char* path;
    };
    // The folder is joined to the name with one slash even when it already ends in one. A taken
    // name gets -2, then -3 and so on, inserted before its extension, or appended when it has
    // none.
    const Case cases[] = {
        {"/d/Ostrel Logs", "LOG-250102-0304.htm", {}, "/d/Ostrel Logs/LOG-250102-0304.htm"},
        {"/d/Ostrel Logs/", "LOG-250102-0304.htm", {"/d/Ostrel Logs/LOG-250102-0304.htm"},
         "/d/Ostrel Logs/LOG-250102-0304-2.htm"},
        {"/d", "LOG-250102-0304.htm", {"/d/LOG-250102-0304.htm", "/d/LOG-250102-0304-2.htm"}, "/d/LOG-250102-0304-3.htm"},
        {"/d", "LOG", {"/d/LOG"}, "/d/LOG-2"},
    };
    for (const Case& c : cases) {
        const auto taken = [&](const std::string& path) {
            return std::find(c.taken.begin(), c.taken.end(), path) != c.taken.end();
        };
        EXPECT_EQ(fa::unusedLogPath(c.folder, c.name, taken), c.path);
    }
    // When every candidate is taken, the search stops and returns an empty path.
    EXPECT_EQ(fa::unusedLogPath("/d", "LOG.htm", [](const std::string&) { return true; }), "");
}

TEST(LogFileName, DefaultFolderInTheDocuments)
{
    EXPECT_EQ(fa::defaultLogFolderIn("/home/u/Documents"), "/home/u/Documents/Ostrel Logs");
    EXPECT_EQ(fa::defaultLogFolderIn("/home/u/"), "/home/u/Ostrel Logs");
    EXPECT_EQ(fa::defaultLogFolderIn("/"), "/Ostrel Logs");
}

}  // namespace
