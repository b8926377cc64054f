#include "view/ChangeColumns.h"

#include "changelog/ChangeRow.h"
#include "gui/list/DataType.h"
#include "gui/listbox/ListBox2.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"

namespace s::file::gui::dialogs::fileaccess {

namespace list = ::s::gui::listbox2;

void defineChangeColumns(::s::gui::win::ListBox2& listBox, lang::Localizer& localizer)
{
    // Sizes have at most four digits before their unit; the Change column shows the kinds'
    // captions in the user's language. Those columns are never narrower than these texts.
    static constexpr std::int32_t kKindCaptions[] = {::s::lang::text::kChangeCreated, ::s::lang::text::kChangeWritten,
                                                     ::s::lang::text::kChangeRenamed, ::s::lang::text::kChangeDeleted};
    for (const ChangeColumnSpec& c : changeColumnTable()) {
        auto* type = thread::take<list::DataType>();
        list::ColumnOptions options;
        options.width = c.width;
        options.alignment = c.alignRight ? list::Alignment::Right : list::Alignment::Left;
        options.sortable = true;
        options.ascending = true;
        options.comparator = c.comparator;
        options.showsIcons = c.icons;
        options.leftToRight = c.leftToRight;
        if (c.column == ChangeColumn::Size)
            options.widestText = "1023 MB";
        if (c.column == ChangeColumn::Change)
            options.widestTextIds = kKindCaptions;
        type->defineById(&localizer, c.captionId, options);
        listBox.addColumn(type);
    }
    // sortBy flips a column's direction and makes it the first key: File Name twice, then Time
    // twice, leaves both ascending with Time first.
    for (const int column : {2, 2, 0, 0})
        listBox.sortBy(column);
}

}  // namespace s::file::gui::dialogs::fileaccess
