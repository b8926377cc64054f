#pragma once

namespace s::lang {
class Localizer;
}
namespace s::gui::win {
class ListBox2;
}

namespace s::file::gui::dialogs::fileaccess {

// The change list's columns as changeColumnTable() has them (ChangeRow.h), titled by the
// localizer's texts, each sortable, and the sort order Time (newest first), File Name, then the
// others. The Process cell of an ended program takes the localizer's text for it.
void defineChangeColumns(::s::gui::win::ListBox2& list, lang::Localizer& localizer);

}  // namespace s::file::gui::dialogs::fileaccess
