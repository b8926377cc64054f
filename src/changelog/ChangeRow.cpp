/*
 * Turns a change record into a list row and into console text through one table of columns: each
 * entry pairs a cell maker, the cell's text maker and comparator, and a console line text. The
 * name, folder, extension, change and process cells hold a shared reference rather than a copy,
 * released by the cell's cleaner, so a row can outlive its record; Time and Size hold plain
 * integers. Cells are added in table order, and the row readers at the end find cells by their
 * column's index.
 */
#include "changelog/ChangeRow.h"

#include "changelog/Change.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "foundation/HiddenCharacters.h"
#include "gui/list/TextCompare.h"
#include "gui/list/ValueCleaners.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "monitor/TimeStamp.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace s::file::gui::dialogs::fileaccess {

namespace list = ::s::gui::listbox2;

namespace {

const KindCaption& captionOf(list::CellValue value)
{
    // The cell was made by sharedCell over a KindCaption; the pointer is read without a check.
    return *value.pointer<const KindCaption>();
}

const ChangePath& pathOf(list::CellValue value)
{
    return *value.pointer<const ChangePath>();
}

// The Time cell holds the stamp and its tie in one integer that orders as the changes came:
// the milliseconds above 20 bits of tie. Milliseconds are kept within 2^43 (the year 2248) so
// that the product fits.
constexpr int kTieBits = 20;
static_assert(monitor::kMostTies < (1u << kTieBits));
// 2^43 - 1, so that bounded * 2^20 is at most 2^63 - 2^20, and adding a tie below 2^20 still stays
// within int64.
constexpr std::int64_t kLatestMilliseconds = (std::int64_t{1} << (63 - kTieBits)) - 1;

std::int64_t timeOrder(std::int64_t milliseconds, std::uint32_t tie)
{
    // For 1000 ms and tie 3: 1000 * 1048576 + 3 = 1048576003; a stamp of -1 ms with tie 5 gives
    // -1048571, still below every order of 0 ms.
    const std::int64_t bounded = std::clamp(milliseconds, -kLatestMilliseconds, kLatestMilliseconds);
    return bounded * (std::int64_t{1} << kTieBits) + static_cast<std::int64_t>(std::min(tie, monitor::kMostTies));
}

std::int64_t millisecondsOf(std::int64_t order)
{
    // 1048576003 >> 20 gives back 1000, and -1048571 >> 20 gives -1: the shift drops the tie.
    return order >> kTieBits;  // rounds down, also below 1970
}

void timeText(list::CellValue value, lang::Localizer*, std::string& text)
{
    text = formatTime(millisecondsOf(value.integer()));
}

void sizeText(list::CellValue value, lang::Localizer*, std::string& text)
{
    text = formatSize(value.integer());
}

void changeText(list::CellValue value, lang::Localizer*, std::string& text)
{
    text = captionOf(value).text();
}

// Names show their hidden characters as tokens: the list, the saved page and the copied lines
// all take their texts from here.
void nameText(list::CellValue value, lang::Localizer*, std::string& text)
{
    base::appendVisibly(text, pathOf(value).name());
}

void folderText(list::CellValue value, lang::Localizer*, std::string& text)
{
    base::appendVisibly(text, pathOf(value).folder());
}

void extensionText(list::CellValue value, lang::Localizer*, std::string& text)
{
    base::appendVisibly(text, pathOf(value).extension());
}

// A program that ended before it could be named is told in the window's language; without one,
// by its pid as the console line gives it.
void processText(list::CellValue value, lang::Localizer* localizer, std::string& text)
{
    const auto* process = value.pointer<const platform::ProcessInfo>();
    text.clear();
    if (process == nullptr)
        return;
    // A Known program, or any program when no localizer is given, gets formatProcess's text;
    // otherwise the localized ended text with the pid filled in.
    if (process->state == platform::ProcessState::Known || localizer == nullptr) {
        base::appendVisibly(text, formatProcess(process));
        return;
    }
    text = lang::fillIn(localizer->getText(lang::text::kProcessEnded), {std::to_string(process->pid)});
}

int newerFirst(list::CellValue a, list::CellValue b, void*)
{
    // Yields 1 when a is the smaller, so a=5, b=9 sorts a after b: larger orders, which are newer
    // or later-tied, come first.
    return (a.integer() < b.integer()) - (a.integer() > b.integer());
}

int smallerFirst(list::CellValue a, list::CellValue b, void*)
{
    return (a.integer() > b.integer()) - (a.integer() < b.integer());
}

int changeBytes(list::CellValue a, list::CellValue b, void*)
{
    return list::compareBytes(captionOf(a).utf16le(), captionOf(b).utf16le());
}

int caselessName(list::CellValue a, list::CellValue b, void*)
{
    return list::compareCaseless(pathOf(a).name(), pathOf(b).name());
}

int caselessFolder(list::CellValue a, list::CellValue b, void*)
{
    return list::compareCaseless(pathOf(a).folder(), pathOf(b).folder());
}

int caselessExtension(list::CellValue a, list::CellValue b, void*)
{
    return list::compareCaseless(pathOf(a).extension(), pathOf(b).extension());
}

int caselessProcess(list::CellValue a, list::CellValue b, void*)
{
    const auto* first = a.pointer<const platform::ProcessInfo>();
    const auto* second = b.pointer<const platform::ProcessInfo>();
    // A null sorts after a non-null (1 - 0 = 1), which puts rows without a process last; two nulls
    // are equal.
    if (first == nullptr || second == nullptr)
        return (first == nullptr) - (second == nullptr);
    const int byName = list::compareCaseless(programText(*first), programText(*second));
    // Equal names fall back to the smaller pid first.
    return byName != 0 ? byName : (first->pid > second->pid) - (first->pid < second->pid);
}

// A cell holding one more owner of a shared value (the record's path, the kind's caption).
template <class T>
list::SubRecord sharedCell(const T& shared, list::TextMaker maker)
{
    // share adds an owner and detach hands it to the cell; ReleaseValue<T> gives it back when the
    // cell goes, and rowFullPath and rowProcessName check for this cleaner to tell the value's
    // type.
    return list::makeCell(list::CellValue::ofPointer(base::Ref<const T>::share(&shared).detach()),
                          &list::ReleaseValue<T>::instance(), maker);
}

// Every directory's row names the same theme icon: one text for all of them.
const base::Ref<const list::SharedText>& folderIconName()
{
    // Made once on first use; each directory row takes one more reference to it.
    static const base::Ref<const list::SharedText> name = list::SharedText::make(kFolderIconName);
    return name;
}

// The path the record's cells share: an empty one for a record without.
base::Ref<const ChangePath> sharedPath(const Change& change)
{
    base::Ref<const ChangePath> path = change.getPath();
    // Each call without a path makes a fresh empty one, so the name, folder and extension cells
    // each hold their own.
    return path ? path : ChangePath::make({}, {}, {});
}

list::SubRecord timeCell(Change& change, const KindCaptions&)
{
    return list::makeCell(list::CellValue::ofInteger(timeOrder(change.getTime(), change.getTie())), nullptr, timeText);
}

list::SubRecord changeCell(Change& change, const KindCaptions& captions)
{
    const KindCaption* caption = captions.caption(change.getKind());
    // Without a caption the cell has no value, cleaner or text maker.
    return caption != nullptr ? sharedCell(*caption, changeText) : list::makeCell({}, nullptr, nullptr);
}

list::SubRecord nameCell(Change& change, const KindCaptions&)
{
    const base::Ref<const ChangePath> path = sharedPath(change);
    list::SubRecord name = sharedCell(*path, nameText);
    const ChangeKind kind = change.getKind();
    // Deleted and renamed-from rows get no icon at all.
    if (kind != ChangeKind::Deleted && kind != ChangeKind::RenamedFrom) {
        if (change.isDirectory()) {
            name.setIconRef(folderIconName());
        } else {
            // The icon is chosen by the type of the name's text, not by a fixed theme name.
            name.setIconRef(path->name());
            name.setIconByType(true);
        }
    }
    return name;
}

list::SubRecord sizeCell(Change& change, const KindCaptions&)
{
    return list::makeCell(list::CellValue::ofInteger(change.getSize()), nullptr, sizeText);
}

list::SubRecord folderCell(Change& change, const KindCaptions&)
{
    return sharedCell(*sharedPath(change), folderText);
}

list::SubRecord extensionCell(Change& change, const KindCaptions&)
{
    return sharedCell(*sharedPath(change), extensionText);
}

list::SubRecord processCell(Change& change, const KindCaptions&)
{
    const platform::ProcessInfo* process = change.getProcess().get();
    // An unnamed or absent process gives a cell with no cleaner, so rowProcessName returns empty
    // for it.
    if (process == nullptr || process->state == platform::ProcessState::None)
        return list::makeCell({}, nullptr, processText);
    return sharedCell(*process, processText);
}

void timeLine(const Change& change, const KindCaptions&, std::string& text)
{
    // Console lines take the raw milliseconds, not the tie-packed order the Time cell holds.
    text = formatTime(change.getTime());
}

void changeLine(const Change& change, const KindCaptions& captions, std::string& text)
{
    text = captions.changeText(change.getKind());
}

void nameLine(const Change& change, const KindCaptions&, std::string& text)
{
    text = change.getName();
}

void sizeLine(const Change& change, const KindCaptions&, std::string& text)
{
    text = formatSize(change.getSize());
}

void folderLine(const Change& change, const KindCaptions&, std::string& text)
{
    text = change.getFolder();
}

void extensionLine(const Change& change, const KindCaptions&, std::string& text)
{
    text = change.getExtension();
}

void processLine(const Change& change, const KindCaptions&, std::string& text)
{
    text = formatProcess(change.getProcess().get());
}

}  // namespace

const std::array<ChangeColumnSpec, kChangeColumnCount>& changeColumnTable()
{
    namespace text = ::s::lang::text;
    // Entries follow the ChangeColumn values 0 to 6, since changeComparator indexes this table by
    // column value and makeRow adds cells in this order; the fields after width are alignRight,
    // icons and leftToRight.
    static constexpr std::array<ChangeColumnSpec, kChangeColumnCount> kColumns{{
        {ChangeColumn::Time, text::kColumnTime, 95, false, false, false, newerFirst, timeCell, timeLine},
        {ChangeColumn::Change, text::kColumnChange, 70, true, false, false, changeBytes, changeCell, changeLine},
        {ChangeColumn::FileName, text::kColumnFileName, 150, false, true, true, caselessName, nameCell, nameLine},
        {ChangeColumn::Size, text::kColumnSize, 50, false, false, false, smallerFirst, sizeCell, sizeLine},
        {ChangeColumn::Folder, text::kColumnFolder, 570, false, false, true, caselessFolder, folderCell, folderLine},
        {ChangeColumn::Extension, text::kColumnExtension, 50, false, false, true, caselessExtension, extensionCell,
         extensionLine},
        {ChangeColumn::Process, text::kColumnProcess, 110, false, false, true, caselessProcess, processCell,
         processLine},
    }};
    return kColumns;
}

list::Record* makeRow(Change& change, const KindCaptions& captions)
{
    list::Record* row = list::makeRecord(&change);
    // Linked before the cells are made, so the record already points at its row while they are
    // built.
    change.setRow(row);
    // Cell i is made by entry i, so getCell with a ChangeColumn's value finds that column's cell.
    for (const ChangeColumnSpec& column : changeColumnTable())
        list::addCell(*row, column.cell(change, captions));
    return row;
}

list::Comparator changeComparator(ChangeColumn column)
{
    const auto index = static_cast<std::size_t>(column);
    // A value outside 0 to 6 gets no comparator.
    return index < changeColumnTable().size() ? changeColumnTable()[index].comparator : nullptr;
}

std::string_view rowFullPath(const list::Record& row)
{
    const list::SubRecord* cell = row.getCell(static_cast<std::size_t>(ChangeColumn::Folder));
    // The Folder cell must hold a ChangePath through sharedCell's cleaner before its pointer is
    // read; any other cell gives an empty path.
    if (cell == nullptr || cell->getCleaner() != &list::ReleaseValue<ChangePath>::instance())
        return {};
    return pathOf(cell->getValue()).fullPath();
}

std::string_view rowProcessName(const list::Record& row)
{
    const list::SubRecord* cell = row.getCell(static_cast<std::size_t>(ChangeColumn::Process));
    if (cell == nullptr || cell->getCleaner() != &list::ReleaseValue<platform::ProcessInfo>::instance())
        return {};
    const auto* process = cell->getValue().pointer<const platform::ProcessInfo>();
    // Only a Known program has a name here; other states and a missing process give empty.
    if (process == nullptr || process->state != platform::ProcessState::Known)
        return {};
    // Known by its executable only: the executable's file name stands for it.
    return process->name.empty() ? platform::executableFileName(process->exe) : std::string_view(process->name);
}

}  // namespace s::file::gui::dialogs::fileaccess
