#include "changelog/ChangeRow.h"

#include "ChangeLogTestSupport.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"
#include "changelog/MakeChange.h"
#include "gui/list/DataType.h"
#include "gui/list/List.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
namespace lb = s::gui::listbox2;
using changelog_test::recordOf;

const fa::KindCaptions kCaptions("Create +", "Delete -", "Rename");

// A localizer of two languages with the texts the rows take in words.
s::thread::PooledPtr<s::lang::Localizer> twoLanguages()
{
    namespace text = s::lang::text;
    s::thread::PooledPtr<s::lang::Localizer> localizer(s::thread::take<s::lang::Localizer>());
    struct Texts {
        const char* tag;
        const char* name;
        const char* created;
        const char* deleted;
        const char* renamed;
        const char* ended;
    };
    for (const Texts& t : {Texts{"eng", "English", "Create +", "Delete -", "Rename", "pid %1, exited"},
                           Texts{"deu", "German", "Neu +", "Entfernt -", "Umbenannt", "PID %1, beendet"}}) {
        auto* pack = s::thread::take<s::lang::LangPack>();
        pack->setNames(t.tag, t.name, t.name);
        pack->appendText(text::kChangeCreated, t.created);
        pack->appendText(text::kChangeDeleted, t.deleted);
        pack->appendText(text::kChangeRenamed, t.renamed);
        pack->appendText(text::kProcessEnded, t.ended);
        localizer->appendLanguage(pack);
    }
    localizer->selectLanguageByName("English");
    return localizer;
}

// A record with a row, both given back together when the test ends.
struct Shown {
    fa::Change* change;
    lb::Record* row;

    Shown(fa::ChangeKind kind, const std::string& path, bool directory = false, std::int64_t size = -1,
          std::int64_t time = 0)
        : change(recordOf(kind, path, directory))
    {
        change->setSize(size);
        change->setTime(time);
        row = fa::makeRow(*change, kCaptions);
    }
    ~Shown() { s::thread::giveBack(change); }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    std::string text(fa::ChangeColumn column) const { return cell(column).getText(); }
    lb::SubRecord& cell(fa::ChangeColumn column) const
    {
        lb::SubRecord* found = row->getCell(static_cast<std::size_t>(column));
        EXPECT_NE(found, nullptr);
        return *found;
    }
};

// A shared process record as the watcher makes them.
s::platform::ProcessRef processOf(s::platform::ProcessState state, int pid, std::string name, std::string exe = {})
{
    auto* process = new s::platform::ProcessInfo();
    process->state = state;
    process->pid = pid;
    process->name = std::move(name);
    process->exe = std::move(exe);
    return s::platform::ProcessRef::adopt(process);
}

TEST(ChangeRow, SevenCellsWithTheirTextsAndTheRecordLinkedBothWays)
{
    Shown written(fa::ChangeKind::Written, "/home/ann/notes/Plan.TXT", false, 1536, 1700000000000);
    EXPECT_EQ(written.change->getRow(), written.row);
    EXPECT_EQ(written.row->getUserData(), written.change);
    ASSERT_EQ(written.row->getCellCount(), 7u);
    EXPECT_EQ(written.text(fa::ChangeColumn::Process), "") << "no process named";
    EXPECT_EQ(written.text(fa::ChangeColumn::Time), fa::formatTime(1700000000000));
    EXPECT_EQ(written.text(fa::ChangeColumn::Change), ">");
    EXPECT_EQ(written.text(fa::ChangeColumn::FileName), "Plan.TXT");
    EXPECT_EQ(written.text(fa::ChangeColumn::Size), "1.50 KB");
    EXPECT_EQ(written.text(fa::ChangeColumn::Folder), "/home/ann/notes");
    EXPECT_EQ(written.text(fa::ChangeColumn::Extension), "");  // recordOf leaves it to makeChange
    EXPECT_EQ(fa::rowFullPath(*written.row), "/home/ann/notes/Plan.TXT");

    Shown renamed(fa::ChangeKind::RenamedTo, "/x", false);
    EXPECT_EQ(renamed.text(fa::ChangeColumn::Change), "Rename +");
    EXPECT_EQ(renamed.text(fa::ChangeColumn::Folder), "/");
    EXPECT_EQ(renamed.text(fa::ChangeColumn::Size), "-");

    // Serials increase with every row made.
    EXPECT_GT(renamed.row->getSerial(), written.row->getSerial());
}

// A program that ended unnamed is told in the language of the window that shows the row, asked as
// the text is made: a row made before a change of language follows it.
TEST(ChangeRow, TheProcessCellNamesTheProgramOrSaysItEndedInTheShowingLanguage)
{
    const auto localizer = twoLanguages();
    fa::Change* named = recordOf(fa::ChangeKind::Created, "/a");
    named->setProcess(processOf(s::platform::ProcessState::Known, 4242, "touch"));
    fa::Change* ended = recordOf(fa::ChangeKind::Created, "/b");
    ended->setProcess(processOf(s::platform::ProcessState::Exited, 77, ""));
    lb::Record* namedRow = fa::makeRow(*named, kCaptions);
    lb::Record* endedRow = fa::makeRow(*ended, kCaptions);
    constexpr auto kProcess = static_cast<std::size_t>(fa::ChangeColumn::Process);
    std::string text;
    namedRow->makeCellText(kProcess, text, localizer.get());
    EXPECT_EQ(text, "touch[4242]");
    endedRow->makeCellText(kProcess, text, localizer.get());
    EXPECT_EQ(text, "pid 77, exited");
    localizer->selectLanguageByName("German");
    endedRow->makeCellText(kProcess, text, localizer.get());
    EXPECT_EQ(text, "PID 77, beendet");
    namedRow->makeCellText(kProcess, text, localizer.get());
    EXPECT_EQ(text, "touch[4242]");
    // Without a window's language, as the console line gives it.
    endedRow->makeCellText(kProcess, text);
    EXPECT_EQ(text, "[77]");
    EXPECT_EQ(fa::rowProcessName(*namedRow), "touch");
    EXPECT_EQ(fa::rowProcessName(*endedRow), "");

    // Ended before the name it ran under could be read (sh or dash): known by its executable,
    // whose file name stands for it where a program's name is asked for (an exclusion).
    fa::Change* byFile = recordOf(fa::ChangeKind::Created, "/c");
    byFile->setProcess(processOf(s::platform::ProcessState::Known, 99, "", "/usr/bin/dash"));
    lb::Record* byFileRow = fa::makeRow(*byFile, kCaptions);
    byFileRow->makeCellText(kProcess, text, localizer.get());
    EXPECT_EQ(text, "/usr/bin/dash[99]");
    EXPECT_EQ(fa::formatProcess(byFile->getProcess().get()), "/usr/bin/dash[99]");
    EXPECT_EQ(fa::rowProcessName(*byFileRow), "dash");
    EXPECT_EQ(byFile->getProcessName(), "/usr/bin/dash") << "what the filter box matches";
    s::thread::giveBack(named);
    s::thread::giveBack(ended);
    s::thread::giveBack(byFile);
}

// The Change captions are shared by the rows: when they follow a language, the rows made before
// show the new texts and sort by them.
TEST(ChangeRow, ChangeCaptionsFollowTheLanguageInRowsMadeBefore)
{
    const auto localizer = twoLanguages();
    fa::KindCaptions captions(*localizer);
    fa::Change* created = recordOf(fa::ChangeKind::Created, "/a");
    fa::Change* deleted = recordOf(fa::ChangeKind::Deleted, "/b");
    fa::Change* renamed = recordOf(fa::ChangeKind::RenamedTo, "/c");
    lb::Record* createdRow = fa::makeRow(*created, captions);
    lb::Record* deletedRow = fa::makeRow(*deleted, captions);
    lb::Record* renamedRow = fa::makeRow(*renamed, captions);
    constexpr auto kChange = static_cast<std::size_t>(fa::ChangeColumn::Change);
    const auto text = [](const lb::Record* row) {
        std::string cell;
        row->makeCellText(kChange, cell);
        return cell;
    };
    const lb::Comparator byChange = fa::changeComparator(fa::ChangeColumn::Change);
    const auto order = [&](const lb::Record* a, const lb::Record* b) {
        const lb::SubRecord* first = a->getCell(kChange);
        const lb::SubRecord* second = b->getCell(kChange);
        return first != nullptr && second != nullptr ? byChange(first->getValue(), second->getValue(), nullptr) : 0;
    };
    EXPECT_EQ(text(createdRow), "Create +");
    EXPECT_EQ(text(renamedRow), "Rename +");
    EXPECT_LT(order(createdRow, deletedRow), 0) << "Create before Delete";

    localizer->selectLanguageByName("German");
    captions.follow(*localizer);
    EXPECT_EQ(text(createdRow), "Neu +");
    EXPECT_EQ(text(deletedRow), "Entfernt -");
    EXPECT_EQ(text(renamedRow), "Umbenannt +");
    EXPECT_EQ(captions.changeText(fa::ChangeKind::RenamedFrom), "Umbenannt -");
    EXPECT_GT(order(createdRow, deletedRow), 0) << "Entfernt before Neu";
    for (fa::Change* change : {created, deleted, renamed})
        s::thread::giveBack(change);
}

TEST(ChangeRow, IconsOfTheFileNameCell)
{
    Shown folder(fa::ChangeKind::Created, "/data/new folder", true);
    EXPECT_EQ(folder.cell(fa::ChangeColumn::FileName).getIconRef(), fa::kFolderIconName);
    EXPECT_FALSE(folder.cell(fa::ChangeColumn::FileName).isIconByType());
    EXPECT_EQ(folder.text(fa::ChangeColumn::Size), "-");

    Shown file(fa::ChangeKind::Created, "/data/photo.jpeg");
    EXPECT_EQ(file.cell(fa::ChangeColumn::FileName).getIconRef(), "photo.jpeg");
    EXPECT_TRUE(file.cell(fa::ChangeColumn::FileName).isIconByType());

    for (const fa::ChangeKind kind : {fa::ChangeKind::Deleted, fa::ChangeKind::RenamedFrom}) {
        Shown gone(kind, "/data/old folder", true);
        EXPECT_TRUE(gone.cell(fa::ChangeColumn::FileName).getIconRef().empty());
        EXPECT_FALSE(gone.cell(fa::ChangeColumn::FileName).isIconByType());
    }
    // Only the File Name cell carries an icon.
    for (int column = 0; column < fa::kChangeColumnCount; ++column) {
        if (column != static_cast<int>(fa::ChangeColumn::FileName)) {
            EXPECT_TRUE(file.cell(static_cast<fa::ChangeColumn>(column)).getIconRef().empty());
        }
    }
}

TEST(ChangeRow, TheRowKeepsItsTextsWhenTheRecordAndTheCaptionsGo)
{
    fa::Change* change = recordOf(fa::ChangeKind::Created, "/srv/a \xFF name\nwith a break");
    auto captions = std::make_unique<fa::KindCaptions>("Create +", "Delete -", "Rename");
    lb::Record* row = fa::makeRow(*change, *captions);
    captions.reset();
    change->setRow(nullptr);  // the record lets go of its row, as a list still holding it would
    s::thread::giveBack(change);
    EXPECT_EQ(fa::rowFullPath(*row), "/srv/a \xFF name\nwith a break");
    const auto text = [&](fa::ChangeColumn column) {
        const lb::SubRecord* cell = row->getCell(static_cast<std::size_t>(column));
        return cell != nullptr ? cell->getText() : std::string("(none)");
    };
    EXPECT_EQ(text(fa::ChangeColumn::FileName), "a \xFF name\nwith a break");
    EXPECT_EQ(text(fa::ChangeColumn::Folder), "/srv");
    EXPECT_EQ(text(fa::ChangeColumn::Change), "Create +");
    s::thread::giveBack(row);
}

// A name that would turn its text around or hide a character shows it as a token in its cells,
// which the list paints, the saved page writes and a copy takes; its path stays what it is.
TEST(ChangeRow, HiddenCharactersOfANameShowAsTokensInItsCells)
{
    const struct {
        std::string path;
        const char* name;
        const char* folder;
        const char* extension;
    } cases[] = {
        {"/home/u/rtl\u202Egnp.exe", "rtl<U+202E>gnp.exe", "/home/u", ".exe"},
        {"/home/\u2067u\u2069/a.tx\u200Bt", "a.tx<U+200B>t", "/home/<U+2067>u<U+2069>", ".tx<U+200B>t"},
        {"/srv/\xEF\xBB\xBF" "bom\u2060", "<U+FEFF>bom<U+2060>", "/srv", ""},
    };
    for (const auto& c : cases) {
        fa::Change* change = changelog_test::madeChange(fa::ChangeKind::Created, c.path, s::platform::EntryKind::NotDirectory);
        lb::Record* row = fa::makeRow(*change, kCaptions);
        const auto text = [&](fa::ChangeColumn column) {
            return row->getCell(static_cast<std::size_t>(column))->getText();
        };
        EXPECT_EQ(text(fa::ChangeColumn::FileName), c.name);
        EXPECT_EQ(text(fa::ChangeColumn::Folder), c.folder);
        EXPECT_EQ(text(fa::ChangeColumn::Extension), c.extension);
        EXPECT_EQ(fa::rowFullPath(*row), c.path) << "the path itself is kept";
        s::thread::giveBack(change);
    }
}

TEST(ChangeRow, ComparisonsOfEachColumn)
{
    Shown older(fa::ChangeKind::Created, "/b/Alpha.txt", false, 10, 1000);
    Shown newer(fa::ChangeKind::Deleted, "/a/alpha.txt", false, -1, 2000);

    const auto compare = [&](fa::ChangeColumn column) {
        const auto comparator = fa::changeComparator(column);
        return comparator(older.cell(column).getValue(), newer.cell(column).getValue(), nullptr);
    };
    EXPECT_GT(compare(fa::ChangeColumn::Time), 0);       // newer first
    EXPECT_LT(compare(fa::ChangeColumn::Change), 0);     // "Create +" before "Delete -"
    EXPECT_EQ(compare(fa::ChangeColumn::FileName), 0);   // case is not looked at
    EXPECT_GT(compare(fa::ChangeColumn::Size), 0);       // smaller first, "-" (-1) smallest
    EXPECT_GT(compare(fa::ChangeColumn::Folder), 0);     // "/b" after "/a"
    EXPECT_EQ(compare(fa::ChangeColumn::Extension), 0);
}

TEST(ChangeRow, ProcessesSortByNameWithoutCaseThenPidAndRowsWithoutOneLast)
{
    const auto shownWith = [](const char* path, s::platform::ProcessRef process) {
        fa::Change* change = recordOf(fa::ChangeKind::Created, path);
        change->setProcess(std::move(process));
        return change;
    };
    using State = s::platform::ProcessState;
    fa::Change* changes[] = {shownWith("/1", processOf(State::Known, 20, "cp")),
                             shownWith("/2", processOf(State::Known, 10, "CP")), shownWith("/3", {}),
                             shownWith("/4", processOf(State::Known, 5, "touch"))};
    std::vector<lb::Record*> rows;
    for (fa::Change* change : changes)
        rows.push_back(fa::makeRow(*change, kCaptions));
    const auto comparator = fa::changeComparator(fa::ChangeColumn::Process);
    const auto value = [&](int i) {
        const lb::SubRecord* cell = rows[static_cast<std::size_t>(i)]->getCell(6);
        EXPECT_NE(cell, nullptr);
        return cell != nullptr ? cell->getValue() : lb::CellValue();
    };
    EXPECT_GT(comparator(value(0), value(1), nullptr), 0);  // same name: the smaller pid first
    EXPECT_LT(comparator(value(1), value(3), nullptr), 0);  // "CP" before "touch"
    EXPECT_GT(comparator(value(2), value(3), nullptr), 0);  // no process last
    EXPECT_EQ(comparator(value(2), value(2), nullptr), 0);
    for (fa::Change* change : changes)
        s::thread::giveBack(change);
}

// A list with the change columns, sorted as the program sorts them at first: Time, File Name,
// Change, Size, Folder, Extension.
void defineChangeColumns(lb::List& list)
{
    for (int column = 0; column < fa::kChangeColumnCount; ++column) {
        auto* type = s::thread::take<lb::DataType>();
        lb::ColumnOptions options;
        options.sortable = true;
        options.comparator = fa::changeComparator(static_cast<fa::ChangeColumn>(column));
        type->define("c", options);
        list.addColumn(type);
    }
    for (int column : {2, 2, 0, 0})
        list.sortBy(column);
}

TEST(ChangeRow, SortedByTimeTheNewestComesFirstAndTiesKeepTheirOrder)
{
    lb::List list;
    defineChangeColumns(list);

    std::vector<std::unique_ptr<Shown>> shown;
    const struct {
        std::int64_t time;
        const char* path;
    } records[] = {{5, "/t/b"}, {9, "/t/a"}, {5, "/t/a"}, {1, "/t/c"}, {5, "/t/A"}};
    for (const auto& r : records) {
        shown.push_back(std::make_unique<Shown>(fa::ChangeKind::Written, r.path, false, 0, r.time));
        list.append(*shown.back()->row);
    }
    list.sort();
    std::vector<std::string> paths;
    for (const lb::Record* row : list.rows())
        paths.emplace_back(fa::rowFullPath(*row));
    // Time 5 rows by name; "/t/a" and "/t/A" are equal in every column and keep their order.
    EXPECT_EQ(paths, (std::vector<std::string>{"/t/a", "/t/a", "/t/A", "/t/b", "/t/c"}));
    EXPECT_EQ(list.getRow(1), shown[2]->row);
    shown.clear();  // each record gives its row back, which takes it out of the list
    EXPECT_EQ(list.getRowCount(), 0);
}

// A burst faster than one change a millisecond shares milliseconds; sorted by Time, its rows
// follow the order the changes came in (newest first, and oldest first the other way), not the
// order of their names.
TEST(ChangeRow, SortedByTimeABurstFollowsTheOrderOfTheChangesBothWays)
{
    changelog_test::waitForStampsToCatchUp();
    constexpr int kBurst = 5000;
    std::vector<fa::Change*> changes;
    for (int i = 0; i < kBurst; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "/burst/f%05d", kBurst - i);  // names run against the order
        changes.push_back(changelog_test::madeChange(fa::ChangeKind::Created, path, s::platform::EntryKind::NotDirectory));
    }
    std::size_t shared = 0;
    for (std::size_t i = 1; i < changes.size(); ++i)
        shared += changes[i]->getTime() == changes[i - 1]->getTime() ? 1 : 0;
    ASSERT_GT(shared, 0u) << "the burst was slow enough for a millisecond each";

    std::unordered_map<const void*, std::size_t> arrival;
    lb::List list;
    defineChangeColumns(list);
    for (fa::Change* change : changes) {
        arrival.emplace(change, arrival.size());
        list.append(*fa::makeRow(*change, kCaptions));
    }
    const auto outOfOrder = [&](bool newestFirst) {
        list.sort();
        int wrong = 0;
        for (int i = 1; i < list.getRowCount(); ++i) {
            const std::size_t before = arrival.at(list.getRow(i - 1)->getUserData());
            const std::size_t after = arrival.at(list.getRow(i)->getUserData());
            wrong += (before < after) == newestFirst ? 1 : 0;
        }
        return wrong;
    };
    EXPECT_EQ(outOfOrder(true), 0) << "of " << kBurst - 1 << " neighbours, " << shared << " sharing a millisecond";
    list.sortBy(0);
    EXPECT_EQ(outOfOrder(false), 0);
    // The cell still shows the stamp's second.
    const lb::SubRecord* time = list.getRow(0)->getCell(0);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getText(), fa::formatTime(changes.front()->getTime()));
    for (fa::Change* change : changes)
        s::thread::giveBack(change);
}

}  // namespace
