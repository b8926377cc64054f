#pragma once

#include "changelog/ChangeRow.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The texts of one row of the saved log, in the columns' definition order (changeColumnTable()),
// whatever order the list shows its columns in.
inline constexpr std::size_t kLogCellCount = kChangeColumnCount;
using LogCells = std::array<std::string_view, kLogCellCount>;

// The saved log: one HTML page, UTF-8 without a byte-order mark, its lines joined by CR LF with
// no line break after the last. Line 1 holds the head with the title and the style element and
// opens the table, line 2 is the header row, then one line per list row, then the closing line.
//
// Every text is escaped for HTML (appendHtmlText), so a file name can never put markup into the
// page; the title (the log's file name) and the rows' texts show their hidden characters as
// tokens (appendHtmlName). Each cell is a paragraph with its own direction (dir="ltr" for File
// Name, Folder and Extension, "auto" for the others and the headers) and the title is isolated,
// so a right-to-left name cannot reorder what is around it. In a row's line every two spaces
// become one (the Time text has two between the day and the hour).
class HtmlLogPage {
public:
    HtmlLogPage(std::string_view title, const LogCells& headers);

    void addRow(const LogCells& cells);
    std::size_t getRowCount() const { return m_rows; }

    // The page with its closing line. Called once: the object holds nothing afterwards.
    std::string finish();

private:
    std::string m_page;
    std::string m_line;
    std::size_t m_rows = 0;
};

// Appends text for a page that declares UTF-8: '&', '<', '>' and '"' as entity references, CR and
// LF as character references (a row stays one line of the file), and every byte that is not part
// of well-formed UTF-8 as U+FFFD.
void appendHtmlText(std::string& out, std::string_view text);
// The same for a name: its hidden characters (base::isHiddenCharacter) become visible tokens
// such as "&lt;U+202E&gt;", since a browser obeys them however they are written.
void appendHtmlName(std::string& out, std::string_view text);

}  // namespace s::file::gui::dialogs::fileaccess
