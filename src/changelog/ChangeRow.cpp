#include "changelog/ChangeRow.h"

#include "changelog/Change.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"
#include "gui/list/TextCompare.h"
#include "gui/list/ValueCleaners.h"

#include <cstdint>
#include <string>

namespace s::file::gui::dialogs::fileaccess {

namespace list = ::s::gui::listbox2;

namespace {

// The Change cell: its text, and the UTF-16LE bytes it sorts by.
struct ChangeText {
    std::string text;
    std::string utf16le;
};

// The Folder cell: the folder is the start of the full path the row keeps.
struct FolderPath {
    std::string fullPath;
    std::size_t folderLength = 0;

    std::string_view folder() const { return std::string_view(fullPath).substr(0, folderLength); }
};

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
    text = value.pointer<const ChangeText>()->text;
}

void folderText(list::CellValue value, std::string& text)
{
    text = value.pointer<const FolderPath>()->folder();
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
    return list::compareBytes(a.pointer<const ChangeText>()->utf16le, b.pointer<const ChangeText>()->utf16le);
}

int caselessText(list::CellValue a, list::CellValue b, void*)
{
    return list::compareCaseless(*a.pointer<const std::string>(), *b.pointer<const std::string>());
}

int caselessFolder(list::CellValue a, list::CellValue b, void*)
{
    return list::compareCaseless(a.pointer<const FolderPath>()->folder(), b.pointer<const FolderPath>()->folder());
}

list::SubRecord* textCell(std::string_view text)
{
    return list::makeCell(list::CellValue::ofPointer(new std::string(text)),
                          &list::DeleteValue<std::string>::instance(), list::stringText);
}

}  // namespace

list::Record* makeRow(Change& change, const KindCaptions& captions)
{
    list::Record* row = list::makeRecord(&change);
    change.setRow(row);

    const std::string& caption = captions.changeText(change.getKind());
    auto* kind = new ChangeText{caption, list::toUtf16Le(caption)};
    const std::string_view folder = change.getFolder();
    auto* path = new FolderPath{change.getFullPath(), folder.size()};
    // A path that could not be split keeps its full path and shows no folder.
    if (std::string_view(path->fullPath).substr(0, folder.size()) != folder)
        path->folderLength = 0;

    list::SubRecord* name = textCell(change.getName());
    const ChangeKind k = change.getKind();
    if (k != ChangeKind::Deleted && k != ChangeKind::RenamedFrom) {
        if (change.isDirectory()) {
            list::setIconRef(*name, kFolderIconName);
        } else {
            list::setIconRef(*name, change.getName());
            name->setIconByType(true);
        }
    }

    list::addCell(*row, list::makeCell(list::CellValue::ofInteger(change.getTime()), nullptr, timeText));
    list::addCell(*row, list::makeCell(list::CellValue::ofPointer(kind), &list::DeleteValue<ChangeText>::instance(),
                                       changeText));
    list::addCell(*row, name);
    list::addCell(*row, list::makeCell(list::CellValue::ofInteger(change.getSize()), nullptr, sizeText));
    list::addCell(*row, list::makeCell(list::CellValue::ofPointer(path), &list::DeleteValue<FolderPath>::instance(),
                                       folderText));
    list::addCell(*row, textCell(change.getExtension()));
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
    case ChangeColumn::Folder:
        return caselessFolder;
    case ChangeColumn::FileName:
    case ChangeColumn::Extension:
        return caselessText;
    }
    return nullptr;
}

std::string_view rowFullPath(const list::Record& row)
{
    const list::SubRecord* cell = row.getCell(static_cast<std::size_t>(ChangeColumn::Folder));
    if (cell == nullptr || cell->getCleaner() != &list::DeleteValue<FolderPath>::instance())
        return {};
    return cell->getValue().pointer<const FolderPath>()->fullPath;
}

}  // namespace s::file::gui::dialogs::fileaccess
