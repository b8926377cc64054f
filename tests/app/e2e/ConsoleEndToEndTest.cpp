/*
 * Runs the built program as a child process through Program, with the arguments of each case, and
 * checks what it writes and how it ends. On its output it writes tab-separated change rows or
 * JSON; on its error stream, start-up notices, refusals and a closing summary of counts; and it
 * ends with an exit status. Most tests watch a fresh temporary folder, wait for the start-up
 * notice with waitFor(..., true), make file changes, wait for the row they expect and then stop
 * the program with a signal. Summary counts are parsed with regular expressions and checked
 * against the rows read.
 */
#include "ConsoleProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using namespace console_test;

// The folder of the watched directory as the program prints it (control characters escaped).
class ConsoleEndToEnd : public ::testing::Test {
protected:
    // canonical resolves any symbolic link in the temporary folder's path, so the expected text
    // matches the folder as the program names it in its notices and rows.
    std::string root() const { return fs::canonical(m_dir.path()).string(); }

    s::testing::TempFolder m_dir;
};

TEST_F(ConsoleEndToEnd, ScriptedFileOperationsArePrintedAsRows)
{
    const std::string dir = root();
    Program program({"--console", "--watch", dir, "--period", "50"});
    ASSERT_TRUE(program.started());
    // The start-up notice is awaited before any change is made, so no change is made before the
    // watch is in place.
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();

    // Each step waits for its own line, so that no later step changes what an earlier one examines.
    // The process cell follows the extension.
    const auto step = [&](const char* what, auto operation, const std::string& expected) {
        operation();
        // A failed wait is reported and the next step still runs; the order of all rows is checked
        // again after the stop.
        EXPECT_TRUE(program.waitFor(expected)) << what << ": no line with '" << expected << "' in\n" << program.out();
    };
    // The written row: change '>', the name as written, the size after the write (the 5 bytes of
    // hello), the folder, then the extension in lower case and an empty process cell.
    step("create and write", [&] { s::testing::writeWhole(dir + "/notes.TXT", "hello"); },
         "\t>\tnotes.TXT\t5 B\t" + dir + "\t.txt\t");
    // A folder has no size ('-') and an empty extension cell.
    step("make a folder", [&] { fs::create_directory(dir + "/sub"); }, "\tCreate +\tsub\t-\t" + dir + "\t\t");
    // Only the new half is awaited here: it names the target folder and carries the size, 5 B; the
    // old half, Rename -, is checked after the stop.
    step("rename into it", [&] { fs::rename(dir + "/notes.TXT", dir + "/sub/moved.txt"); },
         "\tRename +\tmoved.txt\t5 B\t" + dir + "/sub\t.txt\t");
    // Tab and newline in the name are printed as \t and \n, so the row stays one line with its
    // columns intact; the extension .LOG becomes .log.
    step("a name with control characters", [&] { s::testing::writeWhole(dir + "/tab\tname\n.LOG", ""); },
         "\tCreate +\ttab\\tname\\n.LOG\t-\t" + dir + "\t.log\t");
    step("delete the file", [&] { fs::remove(dir + "/sub/moved.txt"); }, "\tDelete -\tmoved.txt\t-\t" + dir + "/sub\t.txt\t");
    // The folder is removed only after its file, since fs::remove fails on a folder that is not
    // empty.
    step("delete the folder", [&] { fs::remove(dir + "/sub"); }, "\tDelete -\tsub\t-\t" + dir + "\t\t");

    // A SIGTERM after a complete run ends with status 0; a stop that cuts the output short ends
    // with 1, as a later test shows.
    EXPECT_EQ(program.stop(SIGTERM), 0) << program.err();
    const std::vector<Line> lines = linesOf(program.out());
    // Matches a time cell such as 'Jan 5  09:30 12'.
    const std::regex timeShape("[A-Z][a-z]{2} [0-9]{1,2}  [0-9]{2}:[0-9]{2} [0-9]{2}");
    std::vector<std::string> seen;
    for (const Line& line : lines) {
        EXPECT_TRUE(std::regex_match(line.time, timeShape)) << line.time;
        EXPECT_FALSE(line.change == ">" && line.name == "sub") << "a directory write is never printed";
        // lineText joins the cells of a row with ' | ', the form of the expected list below.
        seen.push_back(lineText(line));
    }
    // In this order, with at most further written notices between them.
    const std::vector<std::string> expected = {
        "Create + | notes.TXT | - | " + dir + " | .txt",
        "> | notes.TXT | 5 B | " + dir + " | .txt",
        "Create + | sub | - | " + dir + " | ",
        "Rename - | notes.TXT | - | " + dir + " | .txt",
        "Rename + | moved.txt | 5 B | " + dir + "/sub | .txt",
        "Create + | tab\\tname\\n.LOG | - | " + dir + " | .log",
        "Delete - | moved.txt | - | " + dir + "/sub | .txt",
        "Delete - | sub | - | " + dir + " | ",
    };
    // The expected rows must appear as an ordered subsequence: next advances on each match, and
    // any other row must be a write notice starting with '> '. For seen = [Create notes, > notes 5
    // B, > notes 5 B, Create sub, ...], the first two match, the third is an extra write and next
    // stays at 2 until the Create + | sub row.
    std::size_t next = 0;
    for (const std::string& text : seen) {
        if (next < expected.size() && text == expected[next])
            ++next;
        else
            EXPECT_EQ(text.substr(0, 2), "> ") << "unexpected line: " << text;
    }
    // Names the first expected row not found, the one next stopped at.
    EXPECT_EQ(next, expected.size()) << "missing from the output: " << (next < expected.size() ? expected[next] : "");
    // The Rename - row must be followed directly by its Rename + half; the subsequence check only
    // needs them in order.
    const auto renameFrom = std::find(seen.begin(), seen.end(), expected[3]);
    ASSERT_NE(renameFrom, seen.end());
    // Keeps renameFrom[1] from reading past the end when Rename - is the last row.
    ASSERT_NE(renameFrom + 1, seen.end());
    EXPECT_EQ(renameFrom[1], expected[4]) << "the halves of a rename are adjacent";

    EXPECT_NE(program.err().find("ostrel: stopped by SIGTERM"), std::string::npos) << program.err();
    // Logged, printed, merged and directory-write counts may be any number; every other count must
    // be 0 in a run that drops, excludes and loses nothing.
    const std::regex summary("ostrel: logged ([0-9]+), printed ([0-9]+), not printed for --kinds and --filter 0, dropped "
                             "for a "
                             "stalled reader 0, left out at the end 0; merged [0-9]+, dropped as directory writes "
                             "[0-9]+; lost by overflow 0 \\(rescans 0\\), blind directories 0, unreadable directories 0, "
                             "unread directories 0, left unread at the stop 0, dropped by ostrel-watcher 0; excluded 0\n");
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(program.err(), counts, summary)) << program.err();
    // printed counts exactly the rows that reached the output.
    EXPECT_EQ(std::stoul(counts[2]), lines.size());
    EXPECT_EQ(counts[1], counts[2]) << "every logged change passes the default filters";
}

TEST_F(ConsoleEndToEnd, AWriteWhoseFileIsGoneWhenItIsReadHasNoSize)
{
    // Saves through a temporary file, rsync's temporaries, git's lock files: the written name is
    // gone (renamed on or removed) by the time its change is read. The program is stopped while
    // that happens, so that it is.
    const std::string dir = root();
    // One case per output format: the text of the rows for w, g and v as that format writes them,
    // plus a size text that must never appear.
    const struct {
        const char* format;
        std::string writtenW, writtenG, renamedV, deletedG, zero;
    } cases[] = {
        {"tsv", "\t>\tw\t-\t", "\t>\tg\t-\t", "\tRename +\tv\t5 B\t", "\tDelete -\tg\t-\t", "\t0 B\t"},
        {"json", "\"change\":\"written\",\"path\":\"" + dir + "/w\",\"size\":null,",
         "\"change\":\"written\",\"path\":\"" + dir + "/g\",\"size\":null,",
         "\"path\":\"" + dir + "/v\",\"old_path\":\"" + dir + "/w\",\"size\":5,",
         "\"change\":\"deleted\",\"path\":\"" + dir + "/g\",\"size\":null,", "\"size\":0,"},
    };
    for (const auto& c : cases) {
        // The previous case renamed w onto v; removing v starts each case from the same folder.
        fs::remove_all(dir + "/v");
        Program program({"--console", "--watch", dir, "--period", "20", "--format", c.format});
        ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();
        // While stopped, the program reads none of the changes below; when it resumes, w has
        // become v and g is deleted, so neither written name is there to measure.
        program.send(SIGSTOP);
        s::testing::writeWhole(dir + "/w", "hello");
        fs::rename(dir + "/w", dir + "/v");
        s::testing::writeWhole(dir + "/g", "abcdef");
        fs::remove(dir + "/g");
        program.send(SIGCONT);
        // The deletion of g is the last change made, so its row is awaited before the stop.
        ASSERT_TRUE(program.waitFor(c.deletedG)) << c.format << "\n" << program.out();
        EXPECT_EQ(program.stop(), 0) << program.err();
        const std::string& out = program.out();
        // The writes of w and g carry no size ('-' in tsv, null in json), while the rename to v,
        // whose file still exists, has its 5 bytes.
        for (const std::string& line : {c.writtenW, c.writtenG, c.renamedV})
            EXPECT_NE(out.find(line), std::string::npos) << c.format << ": no '" << line << "' in\n" << out;
        // A file gone before it is read is never shown as empty: no 0 B and no size 0.
        EXPECT_EQ(out.find(c.zero), std::string::npos) << c.format << ": a size that was not seen\n" << out;
    }
}

TEST_F(ConsoleEndToEnd, KindsListPrintsOnlyThoseKindsButLogsAll)
{
    const std::string dir = root();
    // Only deletions are printed; the creation and write of short-lived are logged all the same.
    Program program({"--console", "--watch", dir, "--kinds", "deleted", "--period", "1"});
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();
    s::testing::writeWhole(dir + "/short-lived", "x");
    fs::remove(dir + "/short-lived");
    EXPECT_TRUE(program.waitFor("\tDelete -\tshort-lived\t")) << program.out();
    EXPECT_EQ(program.stop(SIGINT), 0);
    // Every printed row is a deletion.
    for (const Line& line : linesOf(program.out()))
        EXPECT_EQ(line.change, "Delete -") << lineText(line);
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(program.err(), counts, std::regex("logged ([0-9]+), printed ([0-9]+)"))) << program.err();
    // logged exceeds printed by the changes --kinds held back.
    EXPECT_GT(std::stoul(counts[1]), std::stoul(counts[2]));
    // SIGINT is named in the stop notice just as SIGTERM is.
    EXPECT_NE(program.err().find("stopped by SIGINT"), std::string::npos);
}

TEST_F(ConsoleEndToEnd, ExclusionsLeaveChangesOutOfTheLogAndTheFilterOutOfThePrint)
{
    const std::string dir = root();
    fs::create_directories(dir + "/cache/deep");
    // The test expects the cache folder, given with a trailing slash, to be reported without it
    // and *.TMP to leave out keep.tmp. The filter keep -draft passes KEEP-this.txt, but neither
    // keep-draft.txt nor other.txt.
    Program program({"--console", "--watch", dir, "--period", "1", "--exclude", dir + "/cache/", "--exclude",
                     "*.TMP", "--exclude-process", "updatedb", "--filter", "keep -draft"});
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();
    // The start-up lines say what is left out, so that nothing is missed without a word.
    for (const std::string& said : {"ostrel: leaving out changes in " + dir + "/cache\n",
                                    std::string("ostrel: leaving out changes of files named *.TMP\n"),
                                    std::string("ostrel: leaving out changes made by updatedb\n")})
        EXPECT_TRUE(program.waitFor(said, true)) << program.err();
    // Changes below the excluded folder are left out, here two levels down.
    s::testing::writeWhole(dir + "/cache/deep/entry", "x");
    s::testing::writeWhole(dir + "/keep.tmp", "x");
    s::testing::writeWhole(dir + "/keep-draft.txt", "x");
    s::testing::writeWhole(dir + "/other.txt", "x");
    s::testing::writeWhole(dir + "/KEEP-this.txt", "x");
    EXPECT_TRUE(program.waitFor("\tKEEP-this.txt\t")) << program.out();
    EXPECT_EQ(program.stop(SIGTERM), 0);
    // Only KEEP-this.txt reaches the output.
    for (const Line& line : linesOf(program.out()))
        EXPECT_EQ(line.name, "KEEP-this.txt") << lineText(line);
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(program.err(), counts,
                                  std::regex("logged ([0-9]+), printed ([0-9]+), not printed for --kinds and --filter "
                                             "([0-9]+),.*; excluded ([0-9]+)\n")))
        << program.err();
    // The bounds are lower ones because a written file can count more than once, as a creation and
    // a write.
    EXPECT_GE(std::stoul(counts[3]), 2u) << "keep-draft.txt and other.txt were logged, not printed";
    EXPECT_GE(std::stoul(counts[4]), 2u) << "the cache's entry and keep.tmp never reached the log";
}

TEST_F(ConsoleEndToEnd, BadExclusionPatternsAreRefusedWithTheirReason)
{
    const std::string dir = root();
    fs::create_directories(dir + "/w");
    // Each case gives the arguments and the part of the error message that explains the refusal.
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--console", "--exclude", ""}, "--exclude: the pattern is empty"},
        {{"--console", "--exclude", "relative/folder"}, "is a relative folder"},
        {{"--console", "--exclude", "/"}, "would leave out every change"},
        {{"--console", "--exclude", "/" + std::string(5000, 'a')}, "longer than 4096 bytes"},
        {{"--console", "--exclude-process", ""}, "--exclude-process: the program's name is empty"},
        {{"--exclude", "x/y"}, "is a relative folder"},
        // The watched folder, or one that holds it, would leave out every change there.
        {{"--console", "--watch", dir + "/w", "--exclude", dir + "/w/"},
         "--exclude: '" + dir + "/w' is a watched folder: excluding it would leave out every change there"},
        {{"--console", "--watch", dir + "/w", "--exclude", dir},
         "--exclude: '" + dir + "' holds the watched folder " + dir + "/w"},
    };
    // Every refusal, with or without --console, ends with status 2, says why on the error stream
    // and prints nothing on the output.
    for (const auto& c : cases) {
        Program refused(c.arguments);
        EXPECT_EQ(refused.waitForEnd(), 2) << c.says;
        EXPECT_NE(refused.err().find(c.says), std::string::npos) << refused.err();
        EXPECT_EQ(refused.out(), "");
    }
}

TEST_F(ConsoleEndToEnd, AStopEndsTheProgramWhileItsReaderTakesNothing)
{
    const std::string dir = root();
    Program program({"--console", "--watch", dir, "--period", "50"});
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();
    // Far more lines than the pipe and the program's own buffer hold, so its writes wait.
    const std::string name(100, 'n');
    for (int i = 0; i < 3000; ++i)
        s::testing::writeWhole(dir + "/" + name + std::to_string(i), "x");
    // The stop is sent only once output is left unread, so it comes while the program's writes are
    // waiting.
    ASSERT_TRUE(program.waitForUnreadOutput()) << program.err();

    program.send(SIGTERM);
    // A bound against a hang only: a program stuck in a write never ends.
    ASSERT_TRUE(program.endsWithin(60s)) << "still running after SIGTERM:\n" << program.err();
    // A stop that left lines out ends with status 1, not the 0 of a complete run.
    EXPECT_EQ(program.waitForEnd(), 1) << program.err();
    const std::string& err = program.err();
    EXPECT_NE(err.find("ostrel: stopped by SIGTERM\n"), std::string::npos) << err;
    std::smatch leftOut;
    ASSERT_TRUE(std::regex_search(err, leftOut, std::regex("ostrel: the stop cut the output short: ([0-9]+) lines the "
                                                           "reader had not taken were left out\n")))
        << err;
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(err, counts,
                                  std::regex("ostrel: logged ([0-9]+), printed ([0-9]+), not printed for --kinds and "
                                             "--filter 0, dropped for a stalled reader ([0-9]+), left out at the end ([0-9]+);")))
        << err;
    // What the reader got are whole lines, the ones counted as printed; with those dropped and left
    // out they are all that was logged.
    ASSERT_FALSE(program.out().empty());
    // The output ends at a line's end: no row is cut halfway.
    EXPECT_EQ(program.out().back(), '\n');
    const std::size_t taken = linesOf(program.out()).size();
    EXPECT_GT(std::stoul(leftOut[1]), 0u);
    // Every line the reader took was counted as printed.
    EXPECT_EQ(taken, std::stoul(counts[2])) << err;
    // The left-out count in the stop notice and in the summary agree.
    EXPECT_EQ(leftOut[1], counts[4]) << err;
    // Logged equals printed plus dropped for a stalled reader plus left out; for example 3000
    // logged could be 1800 printed, 700 dropped and 500 left out.
    EXPECT_EQ(std::stoul(counts[2]) + std::stoul(counts[3]) + std::stoul(counts[4]), std::stoul(counts[1])) << err;
}

TEST_F(ConsoleEndToEnd, AReaderThatGoesAwayEndsTheProgramWithAnError)
{
    const std::string dir = root();
    Program program({"--console", "--watch", dir, "--period", "50"});
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();
    // With the reader's end closed, the row for after-the-reader is the write that fails.
    program.closeOutput();
    s::testing::writeWhole(dir + "/after-the-reader", "x");
    ASSERT_TRUE(program.endsWithin(60s)) << "still running without a reader:\n" << program.err();
    // A lost reader ends with status 1 and the system's text for EPIPE. The summary is still
    // written, but no 'stopped by' line, as no signal stopped the program.
    EXPECT_EQ(program.waitForEnd(), 1) << program.err();
    EXPECT_NE(program.err().find("ostrel: cannot write the output: Broken pipe\n"), std::string::npos) << program.err();
    EXPECT_NE(program.err().find("ostrel: logged "), std::string::npos) << program.err();
    EXPECT_EQ(program.err().find("stopped by"), std::string::npos) << program.err();
}

TEST_F(ConsoleEndToEnd, StatsLinePrintsTheStatusFigures)
{
    const std::string dir = root();
    Program program({"--console", "--watch", dir, "--stats", "--period", "200"});
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir, true)) << program.err();
    EXPECT_TRUE(program.waitFor("\n Disk Busy: ")) << program.out();
    EXPECT_EQ(program.stop(), 0);
    // The figures come from the provider module next to the executable, not from its stand-in.
    EXPECT_EQ(program.err().find("Failed to Load Pdh.dll"), std::string::npos) << program.err();
    // The percentage is padded with up to two spaces to three characters: '  7%', ' 42%' and
    // '100%' all match, and the check below keeps that width fixed.
    const std::regex statusLine(" Disk Busy: ( {0,2})([0-9]+)% \tRead: [0-9.]+ [KMGT]?B/s\tWrite: [0-9.]+ [KMGT]?B/s");
    int seen = 0;
    std::size_t start = 0;
    const std::string& out = program.out();
    // Splits the output at newlines; each piece must be a whole status line, so no change row may
    // appear with --stats.
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, statusLine)) << "'" << line << "'";
        EXPECT_EQ(parts[1].length() + parts[2].length(), 3) << "the digits keep their place: '" << line << "'";
        ++seen;
    }
    // At least two lines show the figures are printed again, not just once.
    EXPECT_GE(seen, 2);
}

TEST_F(ConsoleEndToEnd, WatchFailuresAreReportedWithTheirReason)
{
    const std::string dir = root();
    s::testing::TempFolder elsewhere;
    const std::string other = elsewhere.string();
    std::ofstream(other + "/file") << "x";
    // Three watches: a plain file, a path not there yet, and the test's folder, the only one that
    // can be watched now.
    Program program({"--console", "--watch", other + "/file", "--watch", other + "/missing", "--watch", dir});
    ASSERT_TRUE(program.waitFor("ostrel: watching " + dir + " (", true)) << program.err();
    EXPECT_NE(program.err().find("ostrel: cannot watch " + other + "/file: not a directory"), std::string::npos)
        << program.err();
    // A folder that is not there yet is no failure: it is watched from when it comes.
    EXPECT_NE(program.err().find("ostrel: " + other + "/missing does not exist yet; it is watched from the moment it "
                                 "appears"),
              std::string::npos)
        << program.err();
    // One working watch is enough for a normal end with status 0.
    EXPECT_EQ(program.stop(), 0);

    // When no path can be watched, here a file and a path below it, the program ends with status
    // 1.
    Program nothing({"--console", "--watch", other + "/file", "--watch", other + "/file/below"});
    EXPECT_EQ(nothing.waitForEnd(), 1);
    EXPECT_NE(nothing.err().find("no directory could be watched"), std::string::npos) << nothing.err();
}

TEST(ConsoleCommandLine, HelpDocumentsEveryOptionAndBadOptionsAreRefused)
{
    Program help({"--help"});
    EXPECT_EQ(help.waitForEnd(), 0);
    // Each option must appear in the help, with its argument's name where it takes one.
    for (const char* option : {"--console", "--watch DIR", "--period MS", "--kinds LIST", "--format F", "--stats", "--help", "-startup",
                               "--exclude PATTERN", "--exclude-process NAME", "--filter TEXT"})
        EXPECT_NE(help.out().find(option), std::string::npos) << option;

    // --period 0 is refused with status 2 and a message naming --period.
    Program bad({"--console", "--period", "0"});
    EXPECT_EQ(bad.waitForEnd(), 2);
    EXPECT_NE(bad.err().find("--period"), std::string::npos) << bad.err();

    // Help and version do not make an unknown argument beside them acceptable.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help", "--bogus"},
                                                      std::vector<std::string>{"--version", "extra"}}) {
        Program refused(arguments);
        EXPECT_EQ(refused.waitForEnd(), 2) << arguments.back();
        EXPECT_NE(refused.err().find("'" + arguments.back() + "'"), std::string::npos) << refused.err();
        EXPECT_EQ(refused.out(), "");
    }

}

TEST(ConsoleCommandLine, EveryOptionTheHelpListsIsInTheManualPageAndTheReadme)
{
    Program help({"--help"});
    ASSERT_EQ(help.waitForEnd(), 0);
    // The options are the lines of the help that start with one after two spaces.
    std::vector<std::string> options;
    // Captures the option itself, such as --watch from '  --watch DIR', and -startup with its
    // single dash.
    const std::regex optionLine("^  (-{1,2}[a-z][a-z-]*)");
    std::istringstream lines(help.out());
    for (std::string line; std::getline(lines, line);) {
        std::smatch option;
        if (std::regex_search(line, option, optionLine))
            options.push_back(option[1]);
    }
    // A low count would mean the pattern no longer fits the help's layout.
    ASSERT_GE(options.size(), 12u) << help.out();
    EXPECT_EQ(help.out().find('@'), std::string::npos) << "a figure left to fill in:\n" << help.out();

    const auto read = [](const char* path) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string manual = read(OSTREL_MANUAL_PAGE);
    const std::string readme = read(OSTREL_README);
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    // The synopsis and options texts are cut from one heading to the next, so the headings must be
    // found in this order.
    const std::size_t synopsis = manual.find(".SH SYNOPSIS");
    const std::size_t description = manual.find(".SH DESCRIPTION");
    const std::size_t optionsAt = manual.find(".SH OPTIONS");
    const std::size_t output = manual.find(".SH OUTPUT");
    ASSERT_TRUE(synopsis < description && description < optionsAt && optionsAt < output);
    const std::string synopsisText = manual.substr(synopsis, description - synopsis);
    const std::string optionsText = manual.substr(optionsAt, output - optionsAt);
    for (const std::string& option : options) {
        // roff writes each '-' as "\-".
        std::string roff;
        // --watch becomes \-\-watch.
        for (const char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        // Doubles each backslash so the roff text can sit in a regular expression: \-\-watch is
        // matched by the pattern \\-\\-watch.
        const std::string quoted = std::regex_replace(roff, std::regex("\\\\"), "\\\\");
        // --help and --version need not be in the synopsis; every option needs an entry among the
        // options.
        EXPECT_TRUE(option == "--help" || option == "--version" || synopsisText.find(roff) != std::string::npos)
            << option << " is not in the manual page's synopsis";
        // An entry is a .TP line, then .B, .BI or .BR with the option, followed by a space, a
        // newline or the end.
        EXPECT_TRUE(std::regex_search(optionsText, std::regex("\\.TP\n\\.B[IR]? " + quoted + "([ \n]|$)")))
            << option << " has no entry among the manual page's options";
        // The characters around the option may not be letters or dashes, so --exclude is not found
        // inside --exclude-process alone.
        EXPECT_TRUE(std::regex_search(readme, std::regex("[^a-z-]" + option + "([^a-z-]|$)")))
            << option << " is not in the README";
    }
}

TEST(WindowCommandLine, WithoutADisplayTheWindowFrontEndSaysSoInOneLineAndFails)
{
    struct Case {
        const char* what;
        std::optional<std::string> display;
        const char* line;
    };
    // DISPLAY unset and DISPLAY empty give the same line; a display name with no server behind it
    // is quoted in the message.
    const Case cases[] = {
        {"unset", std::nullopt, "ostrel: cannot open the X display: DISPLAY is not set\n"},
        {"empty", "", "ostrel: cannot open the X display: DISPLAY is not set\n"},
        {"no server there", ":987", "ostrel: cannot open the X display ':987' named by DISPLAY\n"},
    };
    for (const Case& c : cases) {
        // Without arguments the window front-end starts; the unset case passes nullopt for
        // DISPLAY.
        Program window({}, {{"DISPLAY", c.display}});
        EXPECT_EQ(window.waitForEnd(), 1) << c.what;
        // The error stream holds exactly that one line.
        EXPECT_EQ(window.err(), c.line) << c.what;
        EXPECT_EQ(window.out(), "") << c.what;
    }
    // The console front-end needs no display.
    Program console({"--console", "--watch", "/dev/null/no-folder"}, {{"DISPLAY", std::nullopt}});
    EXPECT_EQ(console.waitForEnd(), 1);
    EXPECT_NE(console.err().find("no directory could be watched"), std::string::npos) << console.err();
}

}  // namespace
