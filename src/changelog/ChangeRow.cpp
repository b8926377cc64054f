#include "changelog/ChangeRow.h"

#include "changelog/Change.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "changelog/TimeStamp.h"
#include "foundation/HiddenCharacters.h"
#include "gui/list/TextCompare.h"
#include "gui/list/ValueCleaners.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace s::file::gui::dialogs::fileaccess {

namespace list = ::s::gui::listbox2;

namespace {

const KindCaption& captionOf(list::CellValue value)
{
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
static_assert(kMostTies < (1u << kTieBits));
constexpr std::int64_t kLatestMilliseconds = (std::int64_t{1} << (63 - kTieBits)) - 1;

std::int64_t timeOrder(std::int64_t milliseconds, std::uint32_t tie)
{
    const std::int64_t bounded = std::clamp(milliseconds, -kLatestMilliseconds, kLatestMilliseconds);
    return bounded * (std::int64_t{1} << kTieBits) + static_cast<std::int64_t>(std::min(tie, kMostTies));
}

std::int64_t millisecondsOf(std::int64_t order)
{
    return order >> kTieBits;  // rounds down, also below 1970
}

void timeText(list::CellValue value, std::string& text)
{
    text = formatTime(millisecondsOf(value.integer()));
}

void sizeText(list::CellValue value, std::string& text)
{
    text = formatSize(value.integer());
}

void changeText(list::CellValue value, std::string& text)
{
    text = captionOf(value).text;
}

// Names show their hidden characters as tokens: the list, the saved page and the copied lines
// all take their texts from here.
void nameText(list::CellValue value, std::string& text)
{
    base::appendVisibly(text, pathOf(value).name());
}

void folderText(list::CellValue value, std::string& text)
{
    base::appendVisibly(text, pathOf(value).folder());
}

void extensionText(list::CellValue value, std::string& text)
{
    base::appendVisibly(text, pathOf(value).extension());
}

int newerFirst(list::CellValue a, list::CellValue b, void*)
{
    return (a.integer() < b.integer()) - (a.integer() > b.integer());
}

int smallerFirst(list::CellValue a, list::CellValue b, void*)
{
    return (a.integer() > b.integer()) - (a.integer() < b.integer());
}

int changeBytes(list::CellValue a, list::CellValue b, void*)
{
    return list::compareBytes(captionOf(a).utf16le, captionOf(b).utf16le);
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

// A cell holding one more owner of a shared value (the record's path, the kind's caption).
template <class T>
list::SubRecord sharedCell(const T& shared, list::TextMaker maker)
{
    return list::makeCell(list::CellValue::ofPointer(base::Ref<const T>::share(&shared).detach()),
                          &list::ReleaseValue<T>::instance(), maker);
}

// Every directory's row names the same theme icon: one text for all of them.
const base::Ref<const list::SharedText>& folderIconName()
{
    static const base::Ref<const list::SharedText> name = list::SharedText::make(kFolderIconName);
    return name;
}

}  // namespace

list::Record* makeRow(Change& change, const KindCaptions& captions)
{
    list::Record* row = list::makeRecord(&change);
    change.setRow(row);

    base::Ref<const ChangePath> path = change.getPath();
    if (!path)
        path = ChangePath::make({}, {}, {});
    const ChangeKind kind = change.getKind();

    list::SubRecord name = sharedCell(*path, nameText);
    if (kind != ChangeKind::Deleted && kind != ChangeKind::RenamedFrom) {
        if (change.isDirectory()) {
            name.setIconRef(folderIconName());
        } else {
            name.setIconRef(path->name());
            name.setIconByType(true);
        }
    }

    list::addCell(*row, list::makeCell(list::CellValue::ofInteger(timeOrder(change.getTime(), change.getTie())), nullptr,
                                       timeText));
    const KindCaption* caption = captions.caption(kind);
    list::addCell(*row, caption != nullptr ? sharedCell(*caption, changeText) : list::makeCell({}, nullptr, nullptr));
    list::addCell(*row, std::move(name));
    list::addCell(*row, list::makeCell(list::CellValue::ofInteger(change.getSize()), nullptr, sizeText));
    list::addCell(*row, sharedCell(*path, folderText));
    list::addCell(*row, sharedCell(*path, extensionText));
    return row;
}

list::Comparator changeComparator(ChangeColumn column)
{
    switch (column) {
    case ChangeColumn::Time:
        return newerFirst;
    case ChangeColumn::Change:
        return changeBytes;
    case ChangeColumn::Size:
        return smallerFirst;
    case ChangeColumn::FileName:
        return caselessName;
    case ChangeColumn::Folder:
        return caselessFolder;
    case ChangeColumn::Extension:
        return caselessExtension;
    }
    return nullptr;
}

std::string_view rowFullPath(const list::Record& row)
{
    const list::SubRecord* cell = row.getCell(static_cast<std::size_t>(ChangeColumn::Folder));
    if (cell == nullptr || cell->getCleaner() != &list::ReleaseValue<ChangePath>::instance())
        return {};
    return pathOf(cell->getValue()).fullPath();
}

}  // namespace s::file::gui::dialogs::fileaccess
