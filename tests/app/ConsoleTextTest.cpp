/*
 * Tests the console's text output. It checks escaped() on names, its agreement with the window's
 * visibly() over every code point from U+00A0 up, and appendChangeLine, which lays a change out as
 * one tab-separated line. The escape cases pin down which bytes become backslash sequences, so a
 * name cannot split a line or a cell. Setting TZ to UTC keeps the time cell the same on every
 * machine.
 */
#include "app/ConsoleText.h"
#include "changelog/Change.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "foundation/HiddenCharacters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

// Tab and newline get letter escapes and a backslash is doubled, so an escaped name cannot be
// mistaken for a literal \t. Other control bytes and DEL become lowercase \xHH. Well-formed
// multibyte characters pass whole, while each byte of a malformed, overlong, surrogate or
// out-of-range sequence is escaped on its own.
TEST(ConsoleText, EscapesWhatWouldBreakTheLineOrTheTerminal)
{
    const struct {
        std::string text;
        const char* shown;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"tab\there", "tab\\there"},
        {"new\nline", "new\\nline"},
        {"back\\slash", "back\\\\slash"},
        {"\\t is not a tab", "\\\\t is not a tab"},
        {"cr\rbell\aesc\x1b[31m", "cr\\x0dbell\\x07esc\\x1b[31m"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"latin1 caf\xe9", "latin1 caf\\xe9"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
        {"c1 \xc2\x9b" "1m", "c1 \\xc2\\x9b1m"},
        {"nbsp \xc2\xa0", "nbsp \xc2\xa0"},
        // Direction overrides and isolates would show the rest of the line reversed.
        {"gpj.\xe2\x80\xae" "exe", "gpj.\\xe2\\x80\\xaeexe"},
        {"a\xe2\x80\xaa" "b\xe2\x80\xac" "c", "a\\xe2\\x80\\xaab\\xe2\\x80\\xacc"},
        {"iso\xe2\x81\xa6late\xe2\x81\xa9", "iso\\xe2\\x81\\xa6late\\xe2\\x81\\xa9"},
        {"marks \xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "marks \\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        // Characters that show nothing would let one name pass for another.
        {"zw\xe2\x80\x8bsp\xe2\x80\x8cnj\xe2\x80\x8dj", "zw\\xe2\\x80\\x8bsp\\xe2\\x80\\x8cnj\\xe2\\x80\\x8dj"},
        {"wj\xe2\x81\xa0\xe2\x81\xa4\xe2\x81\xa5 bom\xef\xbb\xbf", "wj\\xe2\\x81\\xa0\\xe2\\x81\\xa4\\xe2\\x81\\xa5 bom\\xef\\xbb\\xbf"},
        // Neighbours of those ranges are plain text.
        {"\xe2\x80\x8a\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xaa\xef\xbb\xbe\xd8\x9b",
         "\xe2\x80\x8a\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xaa\xef\xbb\xbe\xd8\x9b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s::app::escaped(c.text), c.shown) << c.shown;
}

// The console and the window agree on which characters a name may not show as they are: every
// character from U+00A0 up that the console writes as \\xHH the window shows as a token, and no
// other.
TEST(ConsoleText, EscapesTheCharactersTheWindowShowsAsTokens)
{
    int marked = 0;
    // Surrogates are skipped because they have no valid UTF-8 form, so only encodable characters
    // are compared.
    for (char32_t code = 0xA0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::string text;
        // The character is encoded by hand: 0xA0 takes the two-byte branch and gives
        // 0xC0|(0xA0>>6) = 0xC2, then 0x80|0x20 = 0xA0.
        if (code < 0x800) {
            text = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        } else if (code < 0x10000) {
            // For example, 0x20AC gives 0xE0|2 = 0xE2, 0x80|(0x82&0x3F) = 0x82 and 0x80|0x2C =
            // 0xAC.
            text = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code & 0x3F))};
        } else {
            text = {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
        }
        // A character counts as escaped, or as a token, whenever the output differs from the
        // input. ASSERT stops at the first disagreement and prints that code in hex.
        const bool escaped = s::app::escaped(text) != text;
        const bool shownAsToken = s::base::visibly(text) != text;
        ASSERT_EQ(escaped, shownAsToken) << std::hex << static_cast<unsigned>(code);
        marked += escaped ? 1 : 0;
    }
    // The total of 22 fixes how many characters both sides mark, so a character added to or
    // dropped from both sides at once still fails here.
    EXPECT_EQ(marked, 1 + 5 + 5 + 10 + 1);
}

// A shared process record as the watcher makes them.
s::platform::ProcessRef processOf(s::platform::ProcessState state, int pid, std::string name)
{
    // The raw record is passed to adopt, so it is reached only through the returned reference.
    auto* process = new s::platform::ProcessInfo();
    process->state = state;
    process->pid = pid;
    process->name = std::move(name);
    return s::platform::ProcessRef::adopt(process);
}

TEST(ConsoleText, ChangeLineHasTheSevenCellsOfItsRow)
{
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // Created and Deleted show these captions as given, both rename halves show Rename followed by
    // - or +, and a write shows > whatever the captions are.
    const fa::KindCaptions captions("Create +", "Delete -", "Rename");
    using State = s::platform::ProcessState;
    // A size of -1 shows as -, 1536 as 1.50 KB (1536 / 1024 = 1.5) and 0 as 0 B. The process cell
    // is name[pid], just [pid] when the name is empty, and empty when there is no process. The
    // extension cell is the one passed in, not read from the path, and a path with no slash leaves
    // the name and folder cells empty.
    const struct {
        fa::ChangeKind kind;
        std::string path;
        std::string extension;
        std::int64_t size;
        s::platform::ProcessRef process;
        const char* line;
    } cases[] = {
        {fa::ChangeKind::Created, "/tmp/w/notes.TXT", ".txt", -1, processOf(State::Known, 4242, "touch"),
         "Nov 14  22:13 20\tCreate +\tnotes.TXT\t-\t/tmp/w\t.txt\ttouch[4242]\n"},
        {fa::ChangeKind::Written, "/tmp/w/notes.TXT", ".txt", 1536, {},
         "Nov 14  22:13 20\t>\tnotes.TXT\t1.50 KB\t/tmp/w\t.txt\t\n"},
        {fa::ChangeKind::RenamedFrom, "/a", "", -1, processOf(State::Exited, 77, ""),
         "Nov 14  22:13 20\tRename -\ta\t-\t/\t\t[77]\n"},
        {fa::ChangeKind::RenamedTo, "/a\tb/c\nd.E\xff", ".e\xff", 0, processOf(State::Known, 5, "a\tb\n\xe2\x80\xae\xff"),
         "Nov 14  22:13 20\tRename +\tc\\nd.E\\xff\t0 B\t/a\\tb\t.e\\xff\ta\\tb\\n\\xe2\\x80\\xae\\xff[5]\n"},
        {fa::ChangeKind::Deleted, "relative", "", -1, {}, "Nov 14  22:13 20\tDelete -\t\t-\t\t\t\n"},
    };
    for (const auto& c : cases) {
        s::thread::PooledPtr<fa::Change> change(s::thread::take<fa::Change>());
        fa::PathParts parts;
        fa::splitPath(c.path, parts);
        change->setPath(c.path, parts, c.extension);
        change->setKind(c.kind);
        change->setSize(c.size);
        // One fixed time for every row, so only the other cells vary.
        change->setTime(1700000000123);
        change->setProcess(c.process);
        std::string line;
        // Tabs, newlines and other escaped bytes are escaped inside each cell, so the seven cells
        // stay separated by the real tabs.
        s::app::appendChangeLine(line, *change, captions);
        EXPECT_EQ(line, c.line);
    }
}

}  // namespace
