#pragma once

#include "view/HtmlLogPage.h"

#include <string>
#include <string_view>

namespace s::gui::listbox2 {
class Record;
}
namespace s::gui::win {
class ListBox2;
}

namespace s::file::gui::dialogs::fileaccess {

// The texts a change row shows, in the fixed cell order Time, Change, File Name, Size, Folder,
// Extension, whatever order the columns are shown in. Valid while the row is not changed. On the
// list's thread.
LogCells rowCells(::s::gui::listbox2::Record& row);

// The saved page of the rows the list shows, in the order it shows them (rows the filters hide
// are not in the list). On the list's thread, under the lock that guards the list's rows.
std::string listPage(::s::gui::win::ListBox2& list, std::string_view title, const LogCells& headers);

}  // namespace s::file::gui::dialogs::fileaccess
