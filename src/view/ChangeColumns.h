#pragma once

namespace s::lang {
class Localizer;
}
namespace s::gui::win {
class ListBox2;
}

namespace s::file::gui::dialogs::fileaccess {

// The change list's six columns in definition order, titled by the localizer's texts (Time 95
// pixels, Change 70 aligned right, File Name 150 with the file icons, Size 50, Folder 570,
// Extension 50; names and paths read left to right), each sortable, and the sort order Time
// (newest first), File Name, Change, Size, Folder, Extension.
void defineChangeColumns(::s::gui::win::ListBox2& list, lang::Localizer& localizer);

}  // namespace s::file::gui::dialogs::fileaccess
