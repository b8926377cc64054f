// ostrel --history and --clear-history as a user runs them.
#include "HistoryTestSupport.h"

#include "app/e2e/ConsoleProgram.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using console_test::Program;
using namespace std::chrono_literals;

// Splits text at each newline into lines without their newline; a trailing newline adds no empty
// line. For example both "a\nb\n" and "a\nb" give {"a", "b"}.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        // When no newline is left, find returned npos and substr took the rest, so the position
        // jumps to the end and the loop stops.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class HistoryCommandTest : public ::testing::Test {
protected:
    // Every test starts from the same fixture history, which must hold 10 changes.
    void SetUp() override { ASSERT_EQ(s::testing::recordFixture(m_path), 10u); }

    // Runs the program in history mode on the fixture's file with the given arguments after the
    // fixed ones, checks the exit status, keeps standard error in m_err and returns standard
    // output split into lines.
    std::vector<std::string> history(std::vector<std::string> arguments, int expectedStatus = 0)
    {
        arguments.insert(arguments.begin(), {"--history", "--history-file", m_path});
        Program program(arguments);
        EXPECT_EQ(program.waitForEnd(), expectedStatus) << program.err();
        m_err = program.err();
        return linesOf(program.out());
    }

    s::testing::TempFolder m_folder;
    // Declared after m_folder so the folder exists when the path is formed: members are
    // initialised in declaration order.
    const std::string m_path = m_folder.file("history.sqlite");
    std::string m_err;
};

TEST_F(HistoryCommandTest, JsonObjectsAreTheLiveOnesWithTheirIdFirst)
{
    const std::vector<std::string> expected{
        R"({"id":3,"time":"2026-12-01T03:00:00.000Z","change":"renamed","path":"/home/ann/docs/report-final.txt",)"
        R"("old_path":"/home/ann/src/report.txt","size":0,"process":{"pid":101,"name":"mv","exe":"/usr/bin/mv",)"
        R"("user":"ann"}})",
        R"({"id":6,"time":"2026-12-02T03:00:00.001Z","change":"written","path":"/var/log/syslog","size":4096,)"
        R"("process":null})",
        R"({"id":9,"time":"2026-12-03T04:00:00.000Z","change":"renamed","path":"/home/ann/in.txt","old_path":"/tmp/a",)"
        R"("size":0,"process":{"pid":101,"name":"mv","exe":"/usr/bin/mv","user":"ann"}})",
    };
    // Kinds, filter and a limit of 3 together pick ids 3, 6 and 9, each printed as one JSON object
    // on its own line.
    EXPECT_EQ(history({"--format", "json", "--kinds", "renamed,written", "--filter", "-vim -out", "--limit", "3"}),
              expected);
    // A rename whose one half the selection leaves out is told by the half it keeps.
    EXPECT_EQ(history({"--format", "json", "--watch", "/tmp", "--after", "9"}),
              std::vector<std::string>{R"({"id":10,"time":"2026-12-03T05:00:00.000Z","change":"renamed",)"
                                       R"("path":"/tmp/out.txt","old_path":null,"size":0,"process":{"pid":101,)"
                                       R"("name":"mv","exe":"/usr/bin/mv","user":"ann"}})"});
}

TEST_F(HistoryCommandTest, TabSeparatedLinesAreTheLiveOnes)
{
    // The time window and the process name leave only the two halves of one rename, printed as
    // tab-separated cells.
    const std::vector<std::string> lines = history({"--since", "2026-12-01T02:00Z", "--until", "2026-12-02Z",
                                                    "--process", "mv"});
    ASSERT_EQ(lines.size(), 2u);
    // The change log's own cells (a day other than today shows its date).
    EXPECT_EQ(lines[0], "Dec 1  03:00 00\tRename -\treport.txt\t-\t/home/ann/src\t.txt\tmv[101]");
    EXPECT_EQ(lines[1], "Dec 1  03:00 00\tRename +\treport-final.txt\t0 B\t/home/ann/docs\t.txt\tmv[101]");
}

TEST_F(HistoryCommandTest, BadTimesIdsAndFilesAreRefusedWithStatusTwo)
{
    // Each bad command line is paired with text that its standard error must contain.
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"--history", "--since", "last tuesday"}, "is not a time"},
        {{"--history", "--until", "2026-02-30"}, "is not a time"},
        {{"--history", "--after", "twelve"}, "--after takes a change's id"},
        {{"--history", "--after", "-1"}, "--after takes a change's id"},
        {{"--history", "--limit", "0"}, "--limit takes a number"},
        {{"--history", "--since", "1h", "--until", "2h"}, "--since is later than --until"},
        {{"--history", "--period", "5"}, "--period is for live changes"},
        {{"--console", "--after", "5"}, "--after needs --history"},
        {{"--history", "--history-file", "/nonexistent/history.sqlite"}, "there is no history at"},
        {{"--history", "--history-file", OSTREL_EXECUTABLE}, "is not a history"},
        {{"--clear-history", "--filter", "x"}, "--filter needs --console or --history"},
    };
    for (const auto& c : cases) {
        Program program(c.arguments);
        // Bad usage or an unusable file exits with status 2 and prints nothing on standard output.
        EXPECT_EQ(program.waitForEnd(), 2) << c.said;
        EXPECT_NE(program.err().find(c.said), std::string::npos) << program.err();
        EXPECT_TRUE(program.out().empty());
    }
}

TEST_F(HistoryCommandTest, ClearingEmptiesTheFileUnlessAnotherProcessRecordsIntoIt)
{
    {
        // A driver process holds the file as its recorder, and clearing must be refused while it
        // lives.
        Program holder(OSTREL_HISTORY_DRIVER, {m_path, "hold"});
        ASSERT_TRUE(holder.waitFor("state recording", false, 20s)) << holder.out();
        Program clear({"--clear-history", "--history-file", m_path});
        // The refusal is status 1, not the usage status 2, and the message names the holder's pid.
        EXPECT_EQ(clear.waitForEnd(), 1);
        EXPECT_NE(clear.err().find("is recorded by process " + std::to_string(holder.pid())), std::string::npos)
            << clear.err();
        // The holder is killed before the clear below, so it never closes the history.
        holder.stop(SIGKILL);
    }
    // The refused clear left all 10 fixture changes in place.
    EXPECT_EQ(history({"--format", "json"}).size(), 10u);
    Program clear({"--clear-history", "--history-file", m_path});
    EXPECT_EQ(clear.waitForEnd(), 0) << clear.err();
    // After a successful clear, the history prints no lines at all.
    EXPECT_TRUE(history({}).empty());
}

}  // namespace
