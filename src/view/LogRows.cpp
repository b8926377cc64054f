/*
 * Reads the change rows out of the list control for a saved HTML log. rowCells takes one row's
 * cell texts, and listPage feeds every row the list has to an HtmlLogPage and returns the finished
 * page.
 */
#include "view/LogRows.h"

#include "gui/list/Record.h"
#include "gui/list/SubRecord.h"
#include "gui/listbox/ListBox2.h"

namespace s::file::gui::dialogs::fileaccess {

LogCells rowCells(const ::s::gui::listbox2::Record& row, LogTexts& texts, lang::Localizer* localizer)
{
    LogCells cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The same texts array is refilled for every row, so page.addRow must be done with one
        // row's cells before the next rowCells call.
        row.makeCellText(i, texts[i], localizer);
        cells[i] = texts[i];
    }
    return cells;
}

std::string listPage(::s::gui::win::ListBox2& list, std::string_view title, const LogCells& headers,
                     lang::Localizer* localizer)
{
    HtmlLogPage page(title, headers);
    LogTexts texts;
    const int rows = list.getRowCount();
    for (int i = 0; i < rows; ++i) {
        // The row count is read once, and an index whose getRow gives no row adds nothing to the
        // page.
        if (::s::gui::listbox2::Record* row = list.getRow(i))
            page.addRow(rowCells(*row, texts, localizer));
    }
    return page.finish();
}

}  // namespace s::file::gui::dialogs::fileaccess
