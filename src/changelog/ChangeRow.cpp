#include "changelog/ChangeRow.h"

#include "changelog/Change.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "gui/list/TextCompare.h"
#include "gui/list/ValueCleaners.h"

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

void timeText(list::CellValue value, std::string& text)
{
    text = formatTime(value.integer());
}

void sizeText(list::CellValue value, std::string& text)
{
    text = formatSize(value.integer());
}

void changeText(list::CellValue value, std::string& text)
{
    text = captionOf(value).text;
}

void nameText(list::CellValue value, std::string& text)
{
    text = pathOf(value).name();
}

void folderText(list::CellValue value, std::string& text)
{
    text = pathOf(value).folder();
}

void extensionText(list::CellValue value, std::string& text)
{
    text = pathOf(value).extension();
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

    list::addCell(*row, list::makeCell(list::CellValue::ofInteger(change.getTime()), nullptr, timeText));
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
