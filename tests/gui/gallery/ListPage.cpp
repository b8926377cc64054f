#include "ListPage.h"

#include "changelog/ChangeRow.h"
#include "gui/component/Box.h"
#include "gui/list/DataType.h"
#include "gui/listbox/ListHeader.h"

#include <iterator>

namespace s::gui::gallery {

namespace fa = file::gui::dialogs::fileaccess;

void defineChangeColumns(win::ListBox2& list)
{
    // The program's table with English titles: the gallery has no language pack.
    static constexpr const char* kTitles[] = {"Time", "Change", "File Name", "Size", "Folder", "Extension", "Process"};
    static_assert(std::size(kTitles) == fa::kChangeColumnCount);
    std::size_t index = 0;
    for (const fa::ChangeColumnSpec& c : fa::changeColumnTable()) {
        auto* type = thread::take<listbox2::DataType>();
        listbox2::ColumnOptions options;
        options.width = c.width;
        options.alignment = c.alignRight ? listbox2::Alignment::Right : listbox2::Alignment::Left;
        options.sortable = true;
        options.comparator = c.comparator;
        options.showsIcons = c.icons;
        options.leftToRight = c.leftToRight;
        type->define(kTitles[index++], options);
        list.addColumn(type);
    }
    // Newest first, then by name: the program's sort order.
    for (const int column : {2, 2, 0, 0})
        list.sortBy(column);
}

void ListPage::buildInto(win::Window& window)
{
    m_window = &window;
    box = win::makeListBoxEx(100, 100);
    list = box->getList();
    defineChangeColumns(*list);
    list->getHeader()->setHeight(17);
    list->getHeader()->getFont().setSizeCode(-2);
    list->setFullRowSelect(true);
    list->setAlternateRows(true);
    list->setPassEmptyAreaClicks(true);
    list->setRedrawSuspended(true);
    for (listbox2::Record* row : m_samples.rows())
        list->addRow(row);
    list->sort();
    list->setRedrawSuspended(false);
    win::Box* root = win::makeBox(100, 100, 0, 0, -1, -1, 4, 4, layout::kVertical);
    root->add(box);
    window.add(root);
}

ListPage::~ListPage()
{
    // The records take their rows out of the list as they go; the list must still be there.
    if (m_window != nullptr && list != nullptr)
        m_window->runOnThread([this] { list->clear(); });
}

}  // namespace s::gui::gallery
