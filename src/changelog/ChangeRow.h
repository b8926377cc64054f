#pragma once

#include "gui/list/CellValue.h"
#include "gui/list/Record.h"

#include <array>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

class Change;
class KindCaptions;

// The cells of a change row, in definition order.
enum class ChangeColumn : int {
    Time = 0,
    Change = 1,
    FileName = 2,
    Size = 3,
    Folder = 4,
    Extension = 5,
    Process = 6
};
inline constexpr int kChangeColumnCount = 7;

// One column of the change list, as everything that shows changes reads it: the list (caption,
// default width, alignment, how it sorts), the rows (the cell made for a record, whose text the
// list, the saved page and the Ctrl+C copy show) and the console (the text of a record on its
// line). A new column is one more entry of changeColumnTable().
struct ChangeColumnSpec {
    ChangeColumn column;
    // The language pack's text of the header.
    int captionId;
    int width;
    bool alignRight;
    // The file type icons (File Name).
    bool icons;
    // Names and paths read left to right, whatever the language's direction.
    bool leftToRight;
    ::s::gui::listbox2::Comparator comparator;
    // The cell of the record's row.
    ::s::gui::listbox2::SubRecord (*cell)(Change& change, const KindCaptions& captions);
    // The console's text of the record (raw: the caller escapes).
    void (*lineText)(const Change& change, const KindCaptions& captions, std::string& text);
};

// The columns in definition order.
const std::array<ChangeColumnSpec, kChangeColumnCount>& changeColumnTable();

// The theme icon of a directory's row.
inline constexpr std::string_view kFolderIconName = "folder";

// The row of a record shown for the first time: a row from the row pool with the record as user
// data (and the next serial), linked to the record both ways, its seven cells showing the record's
// time, change text, name, size, folder, extension and process. Name, folder and extension cells share
// the record's path (ChangePath), the change cell its kind's caption; nothing is copied, and the
// row still shows its path after the record has gone. Their texts show the name's hidden
// characters as tokens (base::appendVisibly). The Time cell holds the stamp with its tie, so
// that it sorts in the order the changes came. The File Name cell has no
// icon for deleted and renamed-from records, the theme's folder icon for a directory, and the
// icon of its file type (guessed from the name) for anything else. The Process cell of a program
// that ended before it could be named says so in the language of the window that shows it.
::s::gui::listbox2::Record* makeRow(Change& change, const KindCaptions& captions);

// How a column's cells sort: Time newer first, and of records stamped with the same millisecond
// the one that came later first, so that either direction follows the order of the changes;
// Change byte-wise over the UTF-16LE form of its text (made once per row), then the shorter
// first; Size smaller first; File Name, Folder and Extension without regard to case, then the
// shorter first; Process by the program's name without regard to case, then by pid, rows without
// a process last.
::s::gui::listbox2::Comparator changeComparator(ChangeColumn column);

// The full path of the record the row was made for, as the row keeps it. Read paths from rows
// rather than from their records: a record may leave the log, and be freed, while its row is
// still on its way out of the list.
std::string_view rowFullPath(const ::s::gui::listbox2::Record& row);
// The name of the program that made the row's change, as the row keeps it (its executable's file
// name when only that is known); empty when not known.
std::string_view rowProcessName(const ::s::gui::listbox2::Record& row);

}  // namespace s::file::gui::dialogs::fileaccess
