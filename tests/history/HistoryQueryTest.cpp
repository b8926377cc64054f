// Queries of a small recorded history with known answers: times, folders, kinds, the filter box's
// words, programs, exclusions, limits and --after.
#include "HistoryTestSupport.h"

#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/HistoryQuery.h"
#include "history/HistoryReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using s::history::HistoryQuery;

using s::testing::kDay0;
using s::testing::kHour;

// Each test gets its own folder holding the ten-change fixture, recorded and then opened for
// reading; m_db is declared after m_folder, so it is destroyed first.
class HistoryQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.file("history.sqlite");
        // recordFixture returns how many rows the recorder stored, so 10 means every fixture row
        // landed; a fatal failure here stops the test before its body runs.
        ASSERT_EQ(s::testing::recordFixture(path), 10u);
        std::string message;
        ASSERT_EQ(s::history::HistoryFile::openForReading(path, m_db, message),
                  s::history::HistoryFile::ReadState::Readable)
            << message;
    }

    // Runs the query through a fresh reader and gathers each row's id in the order the reader
    // delivers them. The callback returns true so every matching row is read, and run must still
    // report SQLITE_OK. A rename's two halves come back as one row, so the fixture's thirteen
    // changes give ten ids.
    std::vector<std::int64_t> ids(const HistoryQuery& query)
    {
        s::history::HistoryReader reader(m_db);
        std::vector<std::int64_t> found;
        EXPECT_EQ(reader.run(query, [&](const s::history::HistoryRow& row) {
            found.push_back(row.id);
            return true;
        }),
                  SQLITE_OK);
        return found;
    }

    s::testing::TempFolder m_folder;
    s::history::Database m_db;
};

// The arguments follow the order of KindFlags' members: created, deleted, written, renamed.
fa::KindFlags kinds(bool created, bool deleted, bool written, bool renamed)
{
    return fa::KindFlags{created, deleted, written, renamed};
}

// since is inclusive and until exclusive: with both at 26h, id 4, recorded at exactly 26h, falls
// in "since" and not in "until". Folders match whole path components and either half of a rename.
// So "/home/ann" takes ids 9 and 10, which move into and out of it, while "/home/an" matches
// nothing.
TEST_F(HistoryQueryTest, EachSelectionMeansWhatItMeansForLiveChanges)
{
    // Starts from a default query, which selects every row in id order, and lets the lambda set
    // only the fields a case is about.
    const auto query = [](auto set) {
        HistoryQuery q;
        set(q);
        return q;
    };
    using Ids = std::vector<std::int64_t>;
    // All of the filter's words have to match, in any case, against the full path or the program's
    // name. "docs" takes both /home/ann/docs and /home/ann/Docs, "src/rep" spans folder and name,
    // and "report hosts" finds nothing. A row stays if any half passes, so "-ann" keeps ids 9 and
    // 10 through their /tmp halves. Programs, unlike words, match whole names: "vi" selects
    // nothing.
    const struct {
        const char* what;
        HistoryQuery query;
        Ids expected;
    } cases[] = {
        {"everything", query([](HistoryQuery&) {}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"since", query([](HistoryQuery& q) { q.since = kDay0 + 26 * kHour; }), {4, 5, 6, 7, 8, 9, 10}},
        {"until (not included)", query([](HistoryQuery& q) { q.until = kDay0 + 26 * kHour; }), {1, 2, 3}},
        {"a range within an hour", query([](HistoryQuery& q) {
             // The range begins one millisecond past id 5 at 27h, so only id 6, at 27h plus 1 ms,
             // is inside.
             q.since = kDay0 + 27 * kHour + 1;
             q.until = kDay0 + 28 * kHour;
         }),
         {6}},
        {"a range with nothing", query([](HistoryQuery& q) {
             // No fixture change lies between 5h and 6h.
             q.since = kDay0 + 5 * kHour;
             q.until = kDay0 + 6 * kHour;
         }),
         {}},
        {"a folder (renames in and out)", query([](HistoryQuery& q) { q.roots = {"/home/ann"}; }), {1, 2, 3, 7, 8, 9, 10}},
        {"a folder below", query([](HistoryQuery& q) { q.roots = {"/home/ann/src"}; }), {1, 2, 3}},
        {"a folder that is a prefix of names only", query([](HistoryQuery& q) { q.roots = {"/home/an"}; }), {}},
        {"the folder changed itself", query([](HistoryQuery& q) { q.roots = {"/home/ann/photos"}; }), {7}},
        {"two folders", query([](HistoryQuery& q) { q.roots = {"/etc", "/var"}; }), {4, 6}},
        {"the root", query([](HistoryQuery& q) { q.roots = {"/"}; }), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"created", query([](HistoryQuery& q) { q.kinds = kinds(true, false, false, false); }), {1, 4, 7}},
        {"renamed", query([](HistoryQuery& q) { q.kinds = kinds(false, false, false, true); }), {3, 9, 10}},
        {"deleted and written", query([](HistoryQuery& q) { q.kinds = kinds(false, true, true, false); }), {2, 5, 6, 8}},
        {"a word", query([](HistoryQuery& q) { q.filter = "report"; }), {1, 2, 3}},
        {"a word and a negated one (one half of a rename)", query([](HistoryQuery& q) { q.filter = "REPORT -final"; }),
         {1, 2, 3}},
        {"a wildcard on names", query([](HistoryQuery& q) { q.filter = "*.txt"; }), {1, 2, 3, 9, 10}},
        {"a program's name", query([](HistoryQuery& q) { q.filter = "vim"; }), {1, 2, 8}},
        {"a negated word", query([](HistoryQuery& q) { q.filter = "-ann"; }), {4, 5, 6, 9, 10}},
        {"any case", query([](HistoryQuery& q) { q.filter = "docs"; }), {3, 8}},
        {"a word across folder and name", query([](HistoryQuery& q) { q.filter = "src/rep"; }), {1, 2, 3}},
        {"words that no change holds", query([](HistoryQuery& q) { q.filter = "report hosts"; }), {}},
        {"a program", query([](HistoryQuery& q) { q.programs = {"mv"}; }), {3, 9, 10}},
        {"two programs", query([](HistoryQuery& q) { q.programs = {"vim", "dpkg"}; }), {1, 2, 4, 8}},
        {"a program's name exactly", query([](HistoryQuery& q) { q.programs = {"vi"}; }), {}},
        {"an excluded program",
         query([](HistoryQuery& q) { q.exclusions = fa::ExclusionSet({{fa::Exclusion::Kind::Program, "vim"}}); }),
         {3, 4, 5, 6, 7, 9, 10}},
        {"an excluded folder (a rename half in it stays)",
         query([](HistoryQuery& q) {
             // Id 3 stays because its RenamedTo half lies in /home/ann/docs. For the name
             // exclusion below, id 10 goes because both its names end in .txt, while id 9 stays
             // through /tmp/a.
             q.exclusions = fa::ExclusionSet({{fa::Exclusion::Kind::Folder, "/home/ann/src"}});
         }),
         {3, 4, 5, 6, 7, 8, 9, 10}},
        {"excluded names (a rename goes when both names do)",
         query([](HistoryQuery& q) { q.exclusions = fa::ExclusionSet({{fa::Exclusion::Kind::Name, "*.txt"}}); }),
         {4, 5, 6, 7, 8, 9}},
        {"a limit", query([](HistoryQuery& q) { q.limit = 2; }), {1, 2}},
        {"after an id", query([](HistoryQuery& q) { q.afterId = 8; }), {9, 10}},
        {"after the last id", query([](HistoryQuery& q) { q.afterId = 10; }), {}},
        {"after, a limit and a folder", query([](HistoryQuery& q) {
             // The folder drops ids 4 to 6 before the limit counts, so the two rows after id 3 are
             // 7 and 8, not 4 and 5.
             q.afterId = 3;
             q.limit = 2;
             q.roots = {"/home/ann"};
         }),
         {7, 8}},
        {"since, and a word", query([](HistoryQuery& q) {
             // Id 5 comes from a program whose user is ann, yet it is not selected, so the word is
             // not matched against the user.
             q.since = kDay0 + 24 * kHour;
             q.filter = "ann";
         }),
         {7, 8, 9, 10}},
        {"newest first", query([](HistoryQuery& q) {
             // The limit takes the three newest, 10, 9 and 8, rather than reversing the first
             // three.
             q.order = HistoryQuery::Order::NewestFirst;
             q.limit = 3;
         }),
         {10, 9, 8}},
    };
    // Every case reads the same fixture; the case's name is printed with any failure.
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.query), c.expected) << c.what;
}

TEST_F(HistoryQueryTest, CountsPerKindAndHour)
{
    s::history::HistoryReader reader(m_db);
    // Turns each hour the reader reports into one line: its hour offset, then its counts in the
    // reader's order. Hours without changes are not listed, so the first range jumps from 3h to
    // 26h. A rename counts once, as renamed (3h is "0 0 0 1"). A range starting at 27h plus 1 ms
    // leaves out id 5, so hour 27 then holds only the write.
    const auto counts = [&](std::int64_t since, std::int64_t until) {
        std::vector<s::history::HourCounts> hours;
        EXPECT_EQ(reader.countsPerHour(since, until, hours), SQLITE_OK);
        std::vector<std::string> text;
        for (const auto& hour : hours) {
            // Integer division by kHour turns the bucket's time into whole hours past kDay0, so
            // the bucket holding id 6 prints as "27h".
            text.push_back(std::to_string((hour.hour - kDay0) / kHour) + "h");
            for (const std::int64_t count : hour.counts)
                text.back() += " " + std::to_string(count);
        }
        return text;
    };
    // Created, deleted, written, renamed.
    EXPECT_EQ(counts(kDay0, kDay0 + 28 * kHour),
              (std::vector<std::string>{"1h 1 0 0 0", "2h 0 0 1 0", "3h 0 0 0 1", "26h 1 0 0 0", "27h 0 1 1 0"}));
    // Ranges that cut hours count the changes within them.
    EXPECT_EQ(counts(kDay0 + 27 * kHour + 1, kDay0 + 52 * kHour + 1),
              (std::vector<std::string>{"27h 0 0 1 0", "50h 1 0 0 0", "51h 0 0 1 0", "52h 0 0 0 1"}));
    // Because until is exclusive, id 4 at 26h is outside, and nothing else falls between 4h and
    // 26h.
    EXPECT_TRUE(counts(kDay0 + 4 * kHour, kDay0 + 26 * kHour).empty());
}

TEST_F(HistoryQueryTest, RowsComeBackAsTheLogHeldThem)
{
    s::history::HistoryReader reader(m_db);
    HistoryQuery query;
    // "-final" selects id 3 through its RenamedFrom half. The RenamedTo half still comes back in
    // the row, with selected false.
    query.filter = "-final";
    std::vector<std::string> seen;
    ASSERT_EQ(reader.run(query, [&](const s::history::HistoryRow& row) {
        // Each row holds row.count halves, and row.changes and row.selected are indexed by half.
        // Kinds print as their enum integers: Created 0, Deleted 1, Written 2, RenamedFrom 3,
        // RenamedTo 4. A size never given reads -1, the To half of a rename reads 0, and id 6 has
        // an empty program name.
        for (int half = 0; half < row.count; ++half) {
            const fa::Change& change = *row.changes[static_cast<std::size_t>(half)];
            seen.push_back(std::to_string(row.id) + " " + std::to_string(static_cast<int>(change.getKind())) + " " +
                           std::string(change.getFullPath()) + " " + std::to_string(change.getSize()) + " " +
                           std::string(change.getProcessName()) + (change.isDirectory() ? " dir" : "") +
                           (row.selected[static_cast<std::size_t>(half)] ? "" : " (not selected)"));
        }
        // Returning false at id 7 ends the run after that row, so ids 8 to 10 are never delivered,
        // and run still returns SQLITE_OK.
        return row.id < 7;
    }),
              SQLITE_OK);
    const std::vector<std::string> expected{
        "1 0 /home/ann/src/report.txt -1 vim",
        "2 2 /home/ann/src/report.txt 120 vim",
        "3 3 /home/ann/src/report.txt -1 mv",
        "3 4 /home/ann/docs/report-final.txt 0 mv (not selected)",
        "4 0 /etc/hosts -1 dpkg",
        "5 1 /tmp/x.o -1 cc1plus",
        "6 2 /var/log/syslog 4096 ",
        "7 0 /home/ann/photos -1 nautilus dir",
    };
    EXPECT_EQ(seen, expected);
}

// Reads the file with plain SQL through the changes view. Times come back as UTC text with
// milliseconds and kinds as words. A rename is one row holding path and old_path. Absent values
// are SQL NULL, such as every process column of id 6 and the size of directory id 7.
TEST_F(HistoryQueryTest, TheChangesViewReadsTheFileForPeopleWithSqlite)
{
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_db.handle(),
                                 "SELECT id, time, change, path, old_path, size, is_dir, pid, process, exe, user "
                                 "FROM changes WHERE id IN (3, 6, 7) ORDER BY id",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        // 11 is the number of columns in the SELECT above.
        for (int column = 0; column < 11; ++column) {
            // sqlite3_column_text gives a null pointer for SQL NULL, which is shown here as
            // "NULL".
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row += (column > 0 ? "|" : "") + std::string(text != nullptr ? text : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    const std::vector<std::string> expected{
        "3|2026-12-01T03:00:00.000Z|renamed|/home/ann/docs/report-final.txt|/home/ann/src/report.txt|0|0|101|mv|"
        "/usr/bin/mv|ann",
        "6|2026-12-02T03:00:00.001Z|written|/var/log/syslog|NULL|4096|0|NULL|NULL|NULL|NULL",
        "7|2026-12-03T02:00:00.000Z|created|/home/ann/photos|NULL|NULL|1|400|nautilus|/usr/bin/nautilus|ann",
    };
    EXPECT_EQ(rows, expected);
}

}  // namespace
