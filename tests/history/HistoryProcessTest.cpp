// The recorder as a process: killed in the middle of a burst, and two of them on one file.
#include "app/e2e/ConsoleProgram.h"
#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/Statement.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>

namespace {

using console_test::Program;
using namespace std::chrono_literals;

// The helper driver program that these tests start as separate processes.
const std::string kDriver = OSTREL_HISTORY_DRIVER;

// The last "appended N" the driver printed.
long lastAppended(const std::string& out)
{
    // Searching from the end finds the last report, and atol reads the digits after the
    // nine-character prefix: "appended 200000\n" gives 200000. It returns 0 when nothing has been
    // reported yet.
    const std::size_t at = out.rfind("appended ");
    return at == std::string::npos ? 0 : std::atol(out.c_str() + at + 9);
}

TEST(HistoryProcess, AKillInABurstLosesAtMostTheLastBatchAndIsSaidAtTheNextStart)
{
    s::testing::TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    long appended = 0;
    int killedPid = 0;
    {
        Program driver(kDriver, {path, "burst", "10000000"});
        // The burst of ten million changes is still running when the kill comes, after at least
        // 100000 have been appended.
        ASSERT_TRUE(driver.waitFor("appended 100000\n", false, 60s)) << driver.out().substr(0, 300);
        killedPid = driver.pid();
        // Death by a signal is reported as 128 plus the signal's number.
        EXPECT_EQ(driver.stop(SIGKILL), 128 + SIGKILL);
        appended = lastAppended(driver.out());
    }
    s::history::Database db;
    std::string message;
    ASSERT_EQ(s::history::HistoryFile::openForReading(path, db, message), s::history::HistoryFile::ReadState::Readable)
        << message;
    s::history::Statement check;
    // SQLite's own check must find the file intact despite the kill.
    ASSERT_EQ(check.prepare(db.handle(), "PRAGMA integrity_check"), SQLITE_OK);
    ASSERT_EQ(check.step(), SQLITE_ROW);
    EXPECT_EQ(check.columnText(0), "ok");
    check.finalize();
    std::int64_t rows = 0;
    std::int64_t last = 0;
    std::int64_t lastName = 0;
    db.queryInt("SELECT count(*) FROM changes", rows);
    db.queryInt("SELECT max(id) FROM changes", last);
    // Each path carries a number after its first 8 characters, and the last row's number must
    // equal its id.
    db.queryInt("SELECT CAST(substr(path, 9) AS INTEGER) FROM changes ORDER BY id DESC LIMIT 1", lastName);
    // Every change up to the last written one, in order, none twice.
    EXPECT_EQ(rows, last);
    EXPECT_EQ(lastName, last);
    // What was appended after the last commit: at most a batch (8192 changes, what one
    // transaction holds); the cycle appended after the last line read counts too.
    EXPECT_GE(appended + 500, last);
    EXPECT_LE(appended + 500 - last, 8192) << "appended " << appended << ", written " << last;
    db.close();

    // The first open after the kill notices the unclean end and names the killed pid.
    Program again(kDriver, {path, "open"});
    EXPECT_EQ(again.waitForEnd(), 0);
    EXPECT_NE(again.out().find("notice: the last run (process " + std::to_string(killedPid) +
                               ") ended without closing the history"),
              std::string::npos)
        << again.out();
    Program third(kDriver, {path, "open"});
    EXPECT_EQ(third.waitForEnd(), 0);
    // The notice is given only once: this run finds a history that was closed properly.
    EXPECT_EQ(third.out().find("notice:"), std::string::npos) << third.out();
}

TEST(HistoryProcess, ASecondProcessLearnsWhichRecordsAndRecordsNothing)
{
    s::testing::TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    Program first(kDriver, {path, "hold"});
    ASSERT_TRUE(first.waitFor("state recording", false, 20s)) << first.out();
    // The second driver runs its whole burst without recording anything and exits normally.
    Program second(kDriver, {path, "burst", "1000"});
    EXPECT_EQ(second.waitForEnd(), 0);
    EXPECT_NE(second.out().find("notice: the history " + path + " is recorded by process " +
                                std::to_string(first.pid()) + "; this run does not record"),
              std::string::npos)
        << second.out();
    EXPECT_NE(second.out().find("state held-by-other " + std::to_string(first.pid())), std::string::npos);
    EXPECT_NE(second.out().find("done recorded 0 not-recorded 0"), std::string::npos) << second.out();
    EXPECT_EQ(first.stop(SIGTERM), 128 + SIGTERM);
}

}  // namespace
