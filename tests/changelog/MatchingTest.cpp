// The filter box's rules, the name wildcards and the exclusions, as tables of cases.
#include "changelog/Exclusions.h"
#include "changelog/FoldedText.h"
#include "changelog/LineText.h"
#include "changelog/TextFilter.h"
#include "foundation/Wildcard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using Kind = fa::Exclusion::Kind;

TEST(FoldedText, FoldsEveryScriptAndKeepsBytesThatAreNotUtf8)
{
    EXPECT_EQ(fa::folded("ReadMe.TXT"), "readme.txt");
    EXPECT_EQ(fa::folded("\xC3\x84RGER"), "\xC3\xA4rger");         // Ärger
    EXPECT_EQ(fa::folded("\xD0\x9C\xD0\x98\xD0\xA0"), "\xD0\xBC\xD0\xB8\xD1\x80");  // МИР
    EXPECT_EQ(fa::folded("A\xFF\xC3"), "a\xFF\xC3");
}

// Long ASCII runs are lowered eight bytes at a time: every ASCII byte, at every place in a word
// and next to bytes of other scripts, folds as it does alone.
TEST(FoldedText, LongRunsFoldEveryAsciiByteAsAlone)
{
    std::string all;
    std::string expected;
    for (int byte = 1; byte < 0x80; ++byte) {
        all.push_back(static_cast<char>(byte));
        expected.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
    }
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string pad(shift, 'Q');
        EXPECT_EQ(fa::folded(pad + all), std::string(shift, 'q') + expected) << shift;
        EXPECT_EQ(fa::folded(all + "\xC3\x84" + pad + all + "\xFF"),
                  expected + "\xC3\xA4" + std::string(shift, 'q') + expected + "\xFF")
            << shift;
    }
    std::string appended = "KEPT";
    fa::appendFolded(appended, "/HOME/Ann/Documents/REPORT-2024.PDF");
    EXPECT_EQ(appended, "KEPT/home/ann/documents/report-2024.pdf");
}

// The in-place search finds a folded word where the folded text holds it, and nowhere else: every
// piece of a mixed-case text (at every place, of every length, across the eight-byte steps and
// at the very end), and the same pieces with a byte changed, against folding and find.
TEST(FoldedText, InPlaceSearchFindsWhatFoldingAndFindFind)
{
    const std::string texts[] = {
        "/Home/ANN/Documents/Report-2024-FINAL.pdf",
        "aaaaaaaaaaaaaaaaaaab",
        "/srv/\xC3\x84rger/x\xFFY/\xD0\x9C\xD0\x98\xD0\xA0.TXT",  // Ärger, a stray byte, МИР
        "@[`{ AZaz",  // the bytes next to 'A', 'Z', 'a' and 'z'
    };
    for (const std::string& text : texts) {
        const std::string foldedText = fa::folded(text);
        const bool ascii = fa::isAscii(text);
        for (std::size_t at = 0; at < text.size(); ++at) {
            for (std::size_t length = 1; at + length <= text.size() && length <= 12; ++length) {
                std::string word = fa::folded(text.substr(at, length));
                for (int changed = 0; changed < 2; ++changed) {
                    if (changed == 1)
                        word.back() = static_cast<char>(word.back() ^ 0x01);
                    const bool expected = foldedText.find(word) != std::string::npos;
                    EXPECT_EQ(fa::containsLowered(foldedText, word), expected) << text << " / " << word;
                    if (ascii) {
                        EXPECT_EQ(fa::containsLowered(text, word), expected) << text << " / " << word;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(fa::isAscii("/home/ann/Report.PDF"));
    EXPECT_FALSE(fa::isAscii("/home/ann/\xC3\x84rger/long enough for a step"));
    EXPECT_FALSE(fa::isAscii("/home/ann/a\xFF"));
    EXPECT_FALSE(fa::containsLowered("abc", "abcd"));
    EXPECT_TRUE(fa::containsLowered("", ""));
}

TEST(Wildcard, StarsAndQuestionMarksOnWholeNames)
{
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*.tmp", "a.tmp", true},
        {"*.tmp", ".tmp", true},
        {"*.tmp", "a.tmp.bak", false},
        {"*.tmp", "atmp", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a\xC3\xA4" "c", true},  // one character of two bytes
        {"a?c", "a\xFF" "c", true},      // one stray byte
        {"*", "", true},
        {"?", "", false},
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c*", "xxaxxcxxbxx", false},
        {"core", "core", true},
        {"core", "core.1", false},
        {"**x", "x", true},
        {"*[*", "a[b", true},  // brackets are plain characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(s::base::matchesWildcard(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
}

TEST(Wildcard, ManyStarsOnALongNameStayFast)
{
    const std::string pattern = std::string(2000, '*') + "b";
    const std::string text(255, 'a');
    EXPECT_FALSE(s::base::matchesWildcard(pattern, text));
}

TEST(TextFilter, WordsNegationsAndWildcardsWithoutRegardToCase)
{
    const fa::MatchSubject report{"/home/u/Docs/Report.PDF", "Report.PDF", "evince"};
    const fa::MatchSubject cache{"/home/u/.cache/thumb.png", "thumb.png", ""};
    const fa::MatchSubject greek{"/srv/\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1/x", "x", ""};  // Αθήνα
    const struct {
        const char* text;
        const fa::MatchSubject* subject;
        bool matches;
    } cases[] = {
        {"", &report, true},
        {"   ", &report, true},
        {"report", &report, true},
        {"REPORT", &report, true},
        {"docs report", &report, true},
        {"docs cache", &report, false},
        {"-cache", &report, true},
        {"-cache", &cache, false},
        {"evince", &report, true},    // the program's name
        {"-evince", &report, false},
        {"*.pdf", &report, true},     // a wildcard is on the file name only
        {"*.pdf", &cache, false},
        {"home*", &report, false},    // ... not on the path
        {"-*.png", &cache, false},
        {"-*.png", &report, true},
        {"rep?rt.pdf", &report, true},
        {"-", &report, true},         // a word being typed asks nothing
        {"- -", &cache, true},
        {"*", &report, true},
        {"\xCE\xB1\xCE\xB8\xCE\x89\xCE\x9D\xCE\x91", &greek, true},  // αθΉΝΑ
        {"u/docs", &report, true},
        {"\xFF", &report, false},
        {"pdf", &report, true},          // at the path's very end
        {"t.pdfx", &report, false},
        {"/home/u/docs/report.pdf", &report, true},
        {"/home/u/docs/report.pdf/", &report, false},
        {"ince", &report, true},         // at the program's end
    };
    for (const auto& c : cases)
        EXPECT_EQ(fa::TextFilter(c.text).matches(*c.subject), c.matches) << "'" << c.text << "' on " << c.subject->path;
}

// ASCII paths are searched in place, others folded first: the rules are the same either way,
// with characters whose folded form is ASCII, ones that fold to themselves, and bytes that are
// not UTF-8.
TEST(TextFilter, AsciiAndOtherPathsFollowTheSameRules)
{
    const struct {
        const char* text;
        const char* path;
        bool matches;
    } cases[] = {
        {"\xC5\xBFrv", "/SRV/x", true},                 // ſ folds to s
        {"srv", "/\xC5\xBFRV/x", true},
        {"5k", "/tmp/5\xE2\x84\xAA", true},              // the Kelvin sign folds to k
        {"5\xE2\x84\xAA", "/tmp/5K", true},
        {"i", "/\xC4\xB0stanbul", false},               // İ folds to itself ...
        {"\xC4\xB0", "/istanbul", false},
        {"\xC4\xB0STANBUL", "/\xC4\xB0stanbul", true},  // ... and so matches itself
        {"stra\xC3\x9F" "e", "/tmp/STRASSE.txt", false},  // ß is not ss (no folding to two)
        {"stra\xE1\xBA\x9E" "e", "/tmp/Stra\xC3\x9F" "e.txt", true},  // ẞ folds to ß
        {"\xC3\xA4rger.TXT", "/srv/\xC3\x84RGER.txt", true},
        {"rger.txt", "/srv/\xC3\x84RGER.txt", true},        // the ASCII part of a mixed path
        {"srv/\xC3\xA4", "/SRV/\xC3\x84rger", true},
        {"\xFF" "b", "/a\xFF" "B", true},                 // a stray byte matches itself
        {"\xC3y", "/X\xC3Y", true},
        {"x\xC3\x84", "/X\xC3Y", false},
        {"ab", "/a\xFF" "b", false},
        {"-\xC3\xA4", "/SRV/\xC3\x84rger", false},
        {"-k", "/tmp/5\xE2\x84\xAA", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fa::TextFilter(c.text).matches({c.path, "x", ""}), c.matches) << "'" << c.text << "' on " << c.path;
}

TEST(TextFilter, AHugePasteIsCutOnACharacterBoundary)
{
    std::string text;
    for (int i = 0; i < 100000 / 2; ++i)
        text += "\xC3\xA9";  // é, two bytes each
    const fa::TextFilter filter(text);
    EXPECT_LE(filter.text().size(), fa::TextFilter::kMaxBytes);
    EXPECT_EQ(filter.text().size() % 2, 0u);
    EXPECT_FALSE(filter.matches({"/a/b", "b", ""}));
    // The same words with other spaces are the same rules.
    EXPECT_TRUE(fa::TextFilter("a  -b") == fa::TextFilter(" a -b "));
    EXPECT_FALSE(fa::TextFilter("a") == fa::TextFilter("-a"));
}

// The history narrows its rows by what each folder, name and program holds: whatever the filter
// matches whole must never be ruled out by its parts, and a change missing a needed word is.
TEST(TextFilter, ThePartsOfAMatchingChangeAlwaysMayMatch)
{
    const char* const filters[] = {"report", "REPORT -draft", "srv/\xC3\xA4", "a/b", "*.txt rep", "-x", "rep ort",
                                   "\xC5\xBFrv", "bash", "bash -tmp *.o", "/", "x y z w"};
    const struct {
        const char* folder;
        const char* name;
        const char* program;
    } changes[] = {
        {"/home/ann/Reports", "q3.txt", "bash"},
        {"/home/ann", "report-draft.txt", "vim"},
        {"/SRV/\xC3\x84rger", "x", ""},
        {"/a", "b", "cc1plus"},
        {"/", "srv", "x"},
        {"/SRV", "z", "w"},
        {"/tmp/x", "y.o", "bash"},
        {"/srv/a", "b.txt", "rep"},
    };
    for (const char* text : filters) {
        const fa::TextFilter filter(text);
        for (const auto& c : changes) {
            const std::string folder = c.folder;
            const std::string path = folder == "/" ? "/" + std::string(c.name) : folder + "/" + c.name;
            const bool matches = filter.matches({path, c.name, c.program});
            const std::uint64_t held =
                filter.wordsHeldBy(c.folder) | filter.wordsHeldBy(c.name) | filter.wordsHeldBy(c.program);
            if (matches) {
                EXPECT_TRUE(filter.mayMatch(held)) << "'" << text << "' on " << path;
            }
        }
    }
    // A plain word held nowhere rules the change out; negated words and wildcards never do.
    const fa::TextFilter needs("report");
    EXPECT_FALSE(needs.mayMatch(needs.wordsHeldBy("/home/ann") | needs.wordsHeldBy("notes.txt")));
    EXPECT_TRUE(needs.mayMatch(needs.wordsHeldBy("/home/ann/REPORTS")));
    const fa::TextFilter others("-draft *.txt");
    EXPECT_TRUE(others.mayMatch(0));
}

TEST(ExclusionPattern, FoldersNamesAndWhatIsRefused)
{
    const struct {
        const char* pattern;
        bool ok;
        Kind kind;
        const char* text;  // the rule, or a word of the error
    } cases[] = {
        {"/home/u/.cache", true, Kind::Folder, "/home/u/.cache"},
        {"/home//u/.cache/", true, Kind::Folder, "/home/u/.cache"},
        {"*.tmp", true, Kind::Name, "*.tmp"},
        {"core", true, Kind::Name, "core"},
        {"", false, Kind::Folder, "empty"},
        {"u/.cache", false, Kind::Folder, "relative"},
        {"./x", false, Kind::Folder, "relative"},
        {"/home/../etc", false, Kind::Folder, ".."},
        {"/", false, Kind::Folder, "every change"},
        {"//", false, Kind::Folder, "every change"},
        {"*", false, Kind::Folder, "every change"},
    };
    for (const auto& c : cases) {
        fa::Exclusion rule;
        std::string error;
        ASSERT_EQ(fa::parseExclusionPattern(c.pattern, rule, error), c.ok) << c.pattern << ": " << error;
        if (c.ok) {
            EXPECT_EQ(rule.kind, c.kind) << c.pattern;
            EXPECT_EQ(rule.text, c.text);
        } else {
            EXPECT_NE(error.find(c.text), std::string::npos) << c.pattern << ": " << error;
        }
    }
    fa::Exclusion rule;
    std::string error;
    EXPECT_FALSE(fa::parseExclusionPattern(std::string("/a\0b", 4), rule, error));
    EXPECT_NE(error.find("NUL"), std::string::npos);
    EXPECT_FALSE(fa::parseExclusionPattern("/" + std::string(fa::kMaxExclusionBytes, 'a'), rule, error));
    EXPECT_NE(error.find("longer"), std::string::npos);
    EXPECT_TRUE(fa::parseExcludedProgram("firefox-bin", rule, error));
    EXPECT_EQ(rule, (fa::Exclusion{Kind::Program, "firefox-bin"}));
    EXPECT_FALSE(fa::parseExcludedProgram("/usr/bin/ls", rule, error));
    EXPECT_FALSE(fa::parseExcludedProgram("", rule, error));
}

TEST(ExclusionSet, FoldersBelowNamesAndPrograms)
{
    const fa::ExclusionSet set({
        {Kind::Folder, "/home/u/.cache"},
        {Kind::Folder, "/home/u/.cache/sub"},  // adds nothing
        {Kind::Folder, "/var/log"},
        {Kind::Folder, "/a/b"},
        {Kind::Name, "*.TMP"},
        {Kind::Name, "*~"},
        {Kind::Name, "core"},
        {Kind::Name, "#*#"},
        {Kind::Name, "*.\xC3\x84"},  // *.Ä: a last byte that is not ASCII
        {Kind::Name, "?*-draft.*"},
        {Kind::Program, "updatedb"},
    });
    const struct {
        const char* path;
        const char* program;
        bool excluded;
    } cases[] = {
        {"/home/u/.cache", "", true},
        {"/home/u/.cache/x/y", "", true},
        {"/home/u/.cache/sub/z", "", true},
        {"/home/u/.cachet", "", false},
        {"/home/u/.cach", "", false},
        {"/home/u", "", false},
        {"/var/log/syslog", "", true},
        {"/var/logs/x", "", false},
        {"/a/b", "", true},
        {"/a/b-c/x", "", false},  // '-' sorts before '/'
        {"/a/b/c", "", true},
        {"/a/b.c", "", false},
        {"/srv/x.tmp", "", true},
        {"/srv/x.Tmp", "", true},
        {"/srv/x.tmpl", "", false},
        {"/srv/notes~", "", true},
        {"/srv/core", "", true},
        {"/srv/core.1", "", false},
        {"/srv/#draft#", "", true},
        {"/srv/#draft", "", false},
        {"/srv/x.\xC3\xA4", "", true},
        {"/srv/x.a", "", false},
        {"/srv/My-draft.ODT", "", true},
        {"/srv/-draft.odt", "", false},
        {"/srv/draft", "updatedb", true},
        {"/srv/draft", "updatedb2", false},
        {"/srv/draft", "", false},
        {"/", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.excludes(c.path, c.program), c.excluded) << c.path << " by '" << c.program << "'";
}

// The file a command runs, as a system where sh is a link to dash and vim one to vim.basic has it.
std::string fakeProgramFile(std::string_view command)
{
    if (command == "sh")
        return "dash";
    if (command == "vim")
        return "vim.basic";
    if (command == "dash" || command == "updatedb")
        return std::string(command);
    return {};
}

TEST(ExclusionSet, AProgramIsMatchedByItsNameItsExecutableOrTheFileItsCommandRuns)
{
    const std::string longName = "a-program-name-longer-than-15";
    const struct {
        const char* what;
        const char* rule;
        const char* program;
        std::string executable;
        bool excluded;
    } cases[] = {
        {"sh by its name", "sh", "sh", "/usr/bin/dash", true},
        {"sh known by its executable only", "sh", "", "/usr/bin/dash", true},
        {"dash by its name", "sh", "dash", "/usr/bin/dash", true},
        {"dash: sh by its executable", "dash", "sh", "/usr/bin/dash", true},
        {"dash: known by its executable only", "dash", "", "/usr/bin/dash", true},
        {"dash: bash is another program", "dash", "bash", "/usr/bin/bash", false},
        {"sh: bash is another program", "sh", "bash", "/usr/bin/bash", false},
        {"vim: its alternative's file", "vim", "", "/usr/bin/vim.basic", true},
        {"an executable removed since it started", "dash", "", "/usr/bin/dash (deleted)", true},
        {"nothing known", "dash", "", "", false},
        {"a name the kernel cut: not by the cut name", longName.c_str(), "a-program-name-", "", false},
        {"a name the kernel cut: by the executable", longName.c_str(), "a-program-name-", "/opt/x/" + longName, true},
        {"a program no folder holds: its name still", "my-tool", "my-tool", "/home/u/bin/my-tool", true},
    };
    for (const auto& c : cases) {
        const fa::ExclusionSet set({{Kind::Program, c.rule}}, fakeProgramFile);
        EXPECT_EQ(set.excludes("/srv/f", c.program, c.executable), c.excluded) << c.what;
    }
}

TEST(Exclusions, RulesSwapWhileCountingStaysWithTheCaller)
{
    fa::Exclusions exclusions;
    EXPECT_FALSE(exclusions.excludes("/tmp/x.tmp", ""));
    exclusions.set({{Kind::Name, "*.tmp"}});
    EXPECT_TRUE(exclusions.excludes("/tmp/x.tmp", ""));
    EXPECT_EQ(exclusions.rules().size(), 1u);
    exclusions.countExcluded(3);
    exclusions.set({});
    EXPECT_FALSE(exclusions.excludes("/tmp/x.tmp", ""));
    EXPECT_EQ(exclusions.excludedCount(), 3u);
}

// The watches check every change while the window swaps the rules: each check sees one whole set,
// the old or the new, never a mixture or a set already let go (the sanitizer builds catch what
// the plain one cannot see).
TEST(Exclusions, ChecksWhileTheRulesAreSwappedSeeOneWholeSet)
{
    fa::Exclusions exclusions;
    const std::vector<fa::Exclusion> both = {{Kind::Folder, "/a"}, {Kind::Name, "*.tmp"}};
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<int> checks{0};
    std::thread checker([&] {
        while (!stop) {
            exclusions.excludes("/a/x", "");
            exclusions.excludes("/b/y.tmp", "");
            // Both rules come and go together: a set holds both or neither.
            const std::vector<fa::Exclusion> rules = exclusions.rules();
            if (!rules.empty() && rules != both)
                ++mixed;
            ++checks;
        }
    });
    // Swaps while the checks run, a few hundred of them at least.
    for (int i = 0; i < 2000 || checks < 300; ++i)
        exclusions.set(i % 2 == 0 ? both : std::vector<fa::Exclusion>{});
    exclusions.set({});
    stop = true;
    checker.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_TRUE(exclusions.rules().empty());
}

TEST(LineText, EscapedTextsReadBack)
{
    const std::string texts[] = {"plain", "tab\there", "new\nline", "back\\slash", "\xFF\x01 bytes",
                                 "\xE2\x80\xAE" "bidi", ""};
    for (const std::string& text : texts) {
        std::string back;
        ASSERT_TRUE(fa::unescape(fa::escaped(text), back)) << text;
        EXPECT_EQ(back, text);
    }
    std::string out;
    for (const char* bad : {"\\", "\\q", "\\x4", "\\xzz"})
        EXPECT_FALSE(fa::unescape(bad, out)) << bad;
}

}  // namespace
