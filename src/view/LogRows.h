#pragma once

#include "view/HtmlLogPage.h"

#include <array>
#include <string>
#include <string_view>

namespace s::gui::listbox2 {
class Record;
}
namespace s::gui::win {
class ListBox2;
}
namespace s::lang {
class Localizer;
}

namespace s::file::gui::dialogs::fileaccess {

// Room for the texts of one row, reused from row to row.
using LogTexts = std::array<std::string, kLogCellCount>;

// The texts a change row shows, in the columns' definition order, whatever order the columns are
// shown in, made into the texts given (texts in words in the localizer's language). Valid until
// those are used again. On the list's thread.
LogCells rowCells(const ::s::gui::listbox2::Record& row, LogTexts& texts, lang::Localizer* localizer);

// The saved page of the rows the list shows, in the order it shows them (rows the filters hide
// are not in the list). On the list's thread, under the lock that guards the list's rows.
std::string listPage(::s::gui::win::ListBox2& list, std::string_view title, const LogCells& headers,
                     lang::Localizer* localizer);

}  // namespace s::file::gui::dialogs::fileaccess
