/*
 * Tests parseCommandLine and checkExclusionScope over tables of argument lists. The tables cover
 * which lines are accepted and what fields they set, which are refused and what text the error
 * must contain, and how exclusions, filters and history queries are stored. Each case goes through
 * the parse helper, which puts a program name in front as argv[0]. Exclusion scope is checked in a
 * second step because it needs the watched folders as well as the parsed line.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using s::app::CommandLine;
using Mode = CommandLine::Mode;
namespace fa = s::file::gui::dialogs::fileaccess;

bool parse(const std::vector<const char*>& arguments, CommandLine& line, std::string& error)
{
    // The vector is filled with the program name and the arguments are copied in from index 1, so
    // {"--console"} becomes {"ostrel", "--console"} with argc 2.
    std::vector<const char*> argv(arguments.size() + 1, "ostrel");
    std::copy(arguments.begin(), arguments.end(), argv.begin() + 1);
    return s::app::parseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error);
}

TEST(CommandLine, AcceptedLines)
{
    struct Case {
        std::vector<const char*> arguments;
        Mode mode;
        std::vector<std::string> watch;
        int period;
        fa::KindFlags kinds;
        bool stats;
        bool startup;
        // Format comes last and is defaulted, so rows that do not set it expect Tsv.
        CommandLine::Format format = CommandLine::Format::Tsv;
    };
    // These default flags are what a line without --kinds must produce.
    const fa::KindFlags all;
    // The --kinds rows show the flag order as written, deleted, created, renamed, with names
    // matched regardless of case and empty items between commas skipped. Together with the refused
    // rows, --period accepts 1 up to 300000.
    const Case cases[] = {
        {{}, Mode::Window, {}, 100, all, false, false},
        {{"-startup"}, Mode::Window, {}, 100, all, false, true},
        {{"/STARTUP"}, Mode::Window, {}, 100, all, false, true},
        // The window watches the given folders too, and writes its summary at the end.
        {{"--watch", "/a", "--stats", "--watch", "/b"}, Mode::Window, {"/a", "/b"}, 100, all, true, false},
        {{"--console"}, Mode::Console, {}, 100, all, false, false},
        {{"--console", "--watch", "/a", "--watch", "b c", "--period", "1"}, Mode::Console, {"/a", "b c"}, 1, all, false, false},
        {{"--watch", "/a", "--console", "--period", "300000"}, Mode::Console, {"/a"}, 300000, all, false, false},
        {{"--console", "--kinds", "deleted,RENAMED"}, Mode::Console, {}, 100, {false, true, false, true}, false, false},
        {{"--console", "--kinds", "written,,created,"}, Mode::Console, {}, 100, {true, false, true, false}, false, false},
        {{"--console", "--stats"}, Mode::Console, {}, 100, all, true, false},
        {{"--console", "--format", "json"}, Mode::Console, {}, 100, all, false, false, CommandLine::Format::Json},
        {{"--console", "--format", "tsv"}, Mode::Console, {}, 100, all, false, false, CommandLine::Format::Tsv},
        {{"--console", "--help"}, Mode::Help, {}, 100, all, false, false},
        {{"--version"}, Mode::Version, {}, 100, all, false, false},
        {{"--help", "--version"}, Mode::Help, {}, 100, all, false, false},
    };
    for (const Case& c : cases) {
        CommandLine line;
        std::string error;
        const bool accepted = parse(c.arguments, line, error);
        // Only the first argument labels a failure, which is enough to tell the rows apart.
        const std::string shown = c.arguments.empty() ? "(nothing)" : c.arguments.front();
        ASSERT_TRUE(accepted) << shown << ": " << error;
        EXPECT_EQ(line.mode, c.mode) << shown;
        EXPECT_EQ(line.watch, c.watch) << shown;
        EXPECT_EQ(line.period, c.period) << shown;
        EXPECT_EQ(line.kinds, c.kinds) << shown;
        EXPECT_EQ(line.stats, c.stats) << shown;
        EXPECT_EQ(line.startup, c.startup) << shown;
        EXPECT_EQ(line.format, c.format) << shown;
    }
}

TEST(CommandLine, RefusedLinesSayWhy)
{
    // Each refusal must return false and put the quoted text somewhere in the error. Only a
    // substring is checked, so the rest of the message may change without breaking these rows.
    const struct {
        std::vector<const char*> arguments;
        const char* mentions;
    } cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"--console", "--watch"}, "--watch needs a value"},
        {{"--console", "--watch", ""}, "--watch needs a directory"},
        {{"--console", "--period", "0"}, "--period"},
        {{"--console", "--period", "300001"}, "--period"},
        {{"--console", "--period", "12ms"}, "12ms"},
        {{"--console", "--period", "-5"}, "--period"},
        {{"--console", "--kinds", "moved"}, "moved"},
        {{"--console", "--kinds", ","}, "at least one"},
        {{"--console", "--format", "xml"}, "xml"},
        {{"--console", "--format", "JSON"}, "JSON"},
        {{"--format", "json"}, "--format needs --console or --history"},
        {{"-startupx"}, "-startupx"},
        {{"--console", "--bogus", "--help"}, "--bogus"},
        // Help and version do not make other arguments acceptable.
        {{"--help", "--bogus"}, "--bogus"},
        {{"--version", "extra"}, "extra"},
        {{"--help", "--period", "0"}, "--period"},
        {{"--exclude"}, "--exclude needs a value"},
        {{"--exclude", ""}, "empty"},
        {{"--exclude", "home/.cache"}, "relative folder"},
        {{"--exclude", "/"}, "every change"},
        {{"--exclude", "*"}, "every change"},
        {{"--exclude", "/a/../b"}, ".."},
        {{"--exclude-process", "/usr/bin/x"}, "without a folder"},
        {{"--exclude-process", ""}, "empty"},
        {{"--filter", "x"}, "--filter needs --console or --history"},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string error;
        // The last argument labels a failing row.
        EXPECT_FALSE(parse(c.arguments, line, error)) << c.arguments.back();
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(CommandLine, ExclusionsAndTheFilterAreKeptInOrder)
{
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse({"--console", "--exclude", "/home/u/.cache/", "--exclude-process", "updatedb", "--exclude",
                       "*.tmp", "--filter", "report -draft"},
                      line, error))
        << error;
    using Kind = fa::Exclusion::Kind;
    // The folder exclusion loses its trailing slash, the bare program name becomes a Program
    // exclusion and the wildcard becomes a Name exclusion, all kept in the order given.
    EXPECT_EQ(line.exclusions, (std::vector<fa::Exclusion>{
                                   {Kind::Folder, "/home/u/.cache"}, {Kind::Program, "updatedb"}, {Kind::Name, "*.tmp"}}));
    EXPECT_EQ(line.filter, "report -draft");
    // The window takes exclusions too (for that run).
    ASSERT_TRUE(parse({"--exclude", "/var/log"}, line, error)) << error;
    EXPECT_EQ(line.exclusions.size(), 1u);

    // One byte past kMaxExclusionBytes is refused, and the message must name the 4096-byte limit.
    const std::string huge(fa::kMaxExclusionBytes + 1, 'a');
    EXPECT_FALSE(parse({"--exclude", huge.c_str()}, line, error));
    EXPECT_NE(error.find("longer than 4096 bytes"), std::string::npos) << error;
    const std::string hugeFilter(fa::TextFilter::kMaxBytes + 1, 'a');
    EXPECT_FALSE(parse({"--console", "--filter", hugeFilter.c_str()}, line, error));
    EXPECT_NE(error.find("--filter"), std::string::npos) << error;
}

TEST(CommandLine, RepeatedFiltersAreJoinedIntoOneWhoseWordsMustAllHold)
{
    // For a limit of 100 bytes, half and rest joined by a space give 50 + 1 + 49 = 100 bytes and
    // are accepted, while half and more give 50 + 1 + 50 = 101 and are refused.
    const std::string half(fa::TextFilter::kMaxBytes / 2, 'a');
    const std::string rest(fa::TextFilter::kMaxBytes / 2 - 1, 'b');
    const std::string more(fa::TextFilter::kMaxBytes / 2, 'b');
    // A filter given more than once is joined with single spaces, empty ones are skipped without
    // adding a space, and the length limit applies to the joined text.
    const struct {
        const char* what;
        std::vector<const char*> arguments;
        bool accepted;
        std::string joined;
    } cases[] = {
        {"once", {"--console", "--filter", "report -draft"}, true, "report -draft"},
        {"twice", {"--console", "--filter", "report", "--filter", "-draft"}, true, "report -draft"},
        {"three times", {"--console", "--filter", "a b", "--filter", "*.pdf", "--filter", "-c"}, true, "a b *.pdf -c"},
        {"empty ones add nothing", {"--console", "--filter", "", "--filter", "x", "--filter", ""}, true, "x"},
        {"joined at the limit", {"--console", "--filter", half.c_str(), "--filter", rest.c_str()}, true,
         half + " " + rest},
        {"joined past the limit", {"--console", "--filter", half.c_str(), "--filter", more.c_str()}, false, {}},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string error;
        const bool accepted = parse(c.arguments, line, error);
        ASSERT_EQ(accepted, c.accepted) << c.what << ": " << error;
        // A refused join must fail because the filter is too long, not for some other reason.
        if (accepted)
            EXPECT_EQ(line.filter, c.joined) << c.what;
        else
            EXPECT_NE(error.find("--filter is longer than"), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace

namespace {

// --exclude of a watched folder, or of one that holds it, would leave out every change there: it
// is refused once the watched folders are known (as '/' is refused at once).
TEST(CommandLine, AnExclusionOfAWatchedFolderOrOneAboveItIsRefused)
{
    // An exclusion equal to a root, even with a trailing slash, or one holding a root is refused.
    // One below a root, a sibling that only shares a prefix such as /tmp/w2, or any folder under
    // the root / is let through.
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> roots;
        std::string error;
    };
    const Case cases[] = {
        {{"--exclude", "/tmp/w"}, {"/tmp/w"},
         "--exclude: '/tmp/w' is a watched folder: excluding it would leave out every change there"},
        {{"--exclude", "/tmp/w/"}, {"/tmp/w"},
         "--exclude: '/tmp/w' is a watched folder: excluding it would leave out every change there"},
        {{"--console", "--exclude", "*.tmp", "--exclude", "/tmp"}, {"/srv", "/tmp/w"},
         "--exclude: '/tmp' holds the watched folder /tmp/w: excluding it would leave out every change there"},
        {{"--exclude", "/home"}, {"/", "/home"},
         "--exclude: '/home' is a watched folder: excluding it would leave out every change there"},
        {{"--exclude", "/tmp/w/cache", "--exclude-process", "tmp"}, {"/tmp/w"}, ""},
        {{"--exclude", "/tmp/w2"}, {"/tmp/w"}, ""},
        {{"--exclude", "/var"}, {"/"}, ""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        std::string error;
        // Every row parses, so any refusal comes from the scope check alone.
        ASSERT_TRUE(parse(c.arguments, line, error)) << error;
        EXPECT_EQ(s::app::checkExclusionScope(line, c.roots, error), c.error.empty()) << c.arguments.back();
        // The error text is compared only on refusal, since an accepted row may leave in error
        // whatever parsing put there.
        EXPECT_EQ(c.error.empty() ? std::string() : error, c.error);
    }
}

TEST(CommandLine, HistoryQueriesAndTheirTimes)
{
    // 2026-12-13T22:20:42Z
    constexpr std::int64_t now = 1797200442000;
    const char* const arguments[] = {"ostrel", "--history", "--since", "2h", "--until", "2026-12-13T22:00Z",
                                     "--watch", "/etc", "--process", "dpkg", "--process", "apt", "--after", "41",
                                     "--limit", "10", "--format", "json", "--filter", "conf", "--history-file",
                                     "/tmp/h.sqlite"};
    CommandLine line;
    std::string error;
    // A fixed now is passed in, so relative times are computed from a known instant.
    ASSERT_TRUE(s::app::parseCommandLine(static_cast<int>(std::size(arguments)), arguments, line, error, now))
        << error;
    EXPECT_EQ(line.mode, Mode::History);
    // --since 2h becomes two hours back in milliseconds: 2 × 3,600,000 = 7,200,000 below now.
    EXPECT_EQ(line.since, now - 7200000);
    // The absolute --until time is read as UTC and lands 1,242,000 ms before now.
    EXPECT_EQ(line.until, 1797199200000);
    // --process given twice keeps both names, in order.
    EXPECT_EQ(line.programs, (std::vector<std::string>{"dpkg", "apt"}));
    EXPECT_EQ(line.afterId, 41);
    EXPECT_EQ(line.limit, 10u);
    EXPECT_EQ(line.format, CommandLine::Format::Json);
    EXPECT_EQ(line.historyFile, "/tmp/h.sqlite");
    EXPECT_EQ(line.watch, std::vector<std::string>{"/etc"});

    const char* const clear[] = {"ostrel", "--clear-history", "--history-file", "/tmp/h.sqlite"};
    // Reparsing into the same line switches its mode to ClearHistory.
    ASSERT_TRUE(s::app::parseCommandLine(4, clear, line, error, now)) << error;
    EXPECT_EQ(line.mode, Mode::ClearHistory);
    const char* const both[] = {"ostrel", "--history", "--console"};
    // History and console are each a run of their own, so asking for both is refused.
    EXPECT_FALSE(s::app::parseCommandLine(3, both, line, error, now));
    EXPECT_NE(error.find("a run of their own"), std::string::npos) << error;
}

}  // namespace
