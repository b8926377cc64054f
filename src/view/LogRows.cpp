#include "view/LogRows.h"

#include "gui/list/Record.h"
#include "gui/list/SubRecord.h"
#include "gui/listbox/ListBox2.h"

namespace s::file::gui::dialogs::fileaccess {

LogCells rowCells(::s::gui::listbox2::Record& row)
{
    LogCells cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ::s::gui::listbox2::SubRecord* cell = row.getCell(i);
        cells[i] = cell != nullptr ? std::string_view(cell->getText()) : std::string_view();
    }
    return cells;
}

std::string listPage(::s::gui::win::ListBox2& list, std::string_view title, const LogCells& headers)
{
    HtmlLogPage page(title, headers);
    const int rows = list.getRowCount();
    for (int i = 0; i < rows; ++i) {
        if (::s::gui::listbox2::Record* row = list.getRow(i))
            page.addRow(rowCells(*row));
    }
    return page.finish();
}

}  // namespace s::file::gui::dialogs::fileaccess
