/*
 * Builds a change's console line: every column of the change-column table writes its cell for the
 * change into an array sized by kChangeColumnCount, and appendTabbedLine joins the cells with
 * tabs.
 */
#include "app/ConsoleText.h"

#include "changelog/Change.h"
#include "changelog/ChangeRow.h"
#include "changelog/KindCaptions.h"

#include <array>

namespace s::app {

void appendChangeLine(std::string& out, const file::gui::dialogs::fileaccess::Change& change,
                      const file::gui::dialogs::fileaccess::KindCaptions& captions)
{
    namespace fa = file::gui::dialogs::fileaccess;
    std::array<std::string, fa::kChangeColumnCount> cells;
    for (std::size_t i = 0; i < cells.size(); ++i)
        fa::changeColumnTable()[i].lineText(change, captions, cells[i]);
    fa::appendTabbedLine(out, cells);
}

}  // namespace s::app
