#pragma once

#include "changelog/LineText.h"

#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {
class Change;
class KindCaptions;
}  // namespace s::file::gui::dialogs::fileaccess

namespace s::app {

// Names are written as on every line of the program's output (LineText.h).
using file::gui::dialogs::fileaccess::appendEscaped;
using file::gui::dialogs::fileaccess::escaped;

// Appends the line of a change: a cell per column of changeColumnTable() (Time, Change, File
// Name, Size, Folder, Extension, Process), separated by tabs, and a newline.
void appendChangeLine(std::string& out, const file::gui::dialogs::fileaccess::Change& change,
                      const file::gui::dialogs::fileaccess::KindCaptions& captions);

}  // namespace s::app
