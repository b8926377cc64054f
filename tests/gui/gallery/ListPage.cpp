#include "ListPage.h"

#include "changelog/ChangeRow.h"
#include "gui/component/Box.h"
#include "gui/list/DataType.h"
#include "gui/listbox/ListHeader.h"

namespace s::gui::gallery {

namespace fa = file::gui::dialogs::fileaccess;

void defineChangeColumns(win::ListBox2& list)
{
    struct Column {
        const char* title;
        int width;
        listbox2::Alignment alignment;
        fa::ChangeColumn column;
        bool icons;
        bool leftToRight;
    };
    static constexpr Column kColumns[] = {
        {"Time", 95, listbox2::Alignment::Left, fa::ChangeColumn::Time, false, false},
        {"Change", 70, listbox2::Alignment::Right, fa::ChangeColumn::Change, false, false},
        {"File Name", 150, listbox2::Alignment::Left, fa::ChangeColumn::FileName, true, true},
        {"Size", 50, listbox2::Alignment::Left, fa::ChangeColumn::Size, false, false},
        {"Folder", 570, listbox2::Alignment::Left, fa::ChangeColumn::Folder, false, true},
        {"Extension", 50, listbox2::Alignment::Left, fa::ChangeColumn::Extension, false, true},
    };
    for (const Column& c : kColumns) {
        auto* type = thread::take<listbox2::DataType>();
        listbox2::ColumnOptions options;
        options.width = c.width;
        options.alignment = c.alignment;
        options.sortable = true;
        options.comparator = fa::changeComparator(c.column);
        options.showsIcons = c.icons;
        options.leftToRight = c.leftToRight;
        type->define(c.title, options);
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
