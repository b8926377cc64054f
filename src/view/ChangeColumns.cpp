#include "view/ChangeColumns.h"

#include "changelog/ChangeRow.h"
#include "gui/list/DataType.h"
#include "gui/listbox/ListBox2.h"
#include "lang/TextIds.h"

namespace s::file::gui::dialogs::fileaccess {

namespace list = ::s::gui::listbox2;
namespace text = ::s::lang::text;

void defineChangeColumns(::s::gui::win::ListBox2& listBox, lang::Localizer& localizer)
{
    struct Column {
        int textId;
        int width;
        list::Alignment alignment;
        ChangeColumn column;
        bool icons;
        bool leftToRight;
    };
    static constexpr Column kColumns[] = {
        {text::kColumnTime, 95, list::Alignment::Left, ChangeColumn::Time, false, false},
        {text::kColumnChange, 70, list::Alignment::Right, ChangeColumn::Change, false, false},
        {text::kColumnFileName, 150, list::Alignment::Left, ChangeColumn::FileName, true, true},
        {text::kColumnSize, 50, list::Alignment::Left, ChangeColumn::Size, false, false},
        {text::kColumnFolder, 570, list::Alignment::Left, ChangeColumn::Folder, false, true},
        {text::kColumnExtension, 50, list::Alignment::Left, ChangeColumn::Extension, false, true},
    };
    for (const Column& c : kColumns) {
        auto* type = thread::take<list::DataType>();
        list::ColumnOptions options;
        options.width = c.width;
        options.alignment = c.alignment;
        options.sortable = true;
        options.ascending = true;
        options.comparator = changeComparator(c.column);
        options.showsIcons = c.icons;
        options.leftToRight = c.leftToRight;
        type->defineById(&localizer, c.textId, options);
        listBox.addColumn(type);
    }
    // sortBy flips a column's direction and makes it the first key: File Name twice, then Time
    // twice, leaves both ascending with Time first.
    for (const int column : {2, 2, 0, 0})
        listBox.sortBy(column);
}

}  // namespace s::file::gui::dialogs::fileaccess
