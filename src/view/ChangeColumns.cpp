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
        std::string_view widestText;
        std::span<const std::int32_t> widestTextIds;
    };
    // The Change column shows the kinds' captions, in the user's language.
    static constexpr std::int32_t kKindCaptions[] = {text::kChangeCreated, text::kChangeWritten, text::kChangeRenamed,
                                                     text::kChangeDeleted};
    static constexpr Column kColumns[] = {
        {text::kColumnTime, 95, list::Alignment::Left, ChangeColumn::Time, false, false, {}, {}},
        {text::kColumnChange, 70, list::Alignment::Right, ChangeColumn::Change, false, false, {}, kKindCaptions},
        {text::kColumnFileName, 150, list::Alignment::Left, ChangeColumn::FileName, true, true, {}, {}},
        // Sizes have at most four digits before their unit.
        {text::kColumnSize, 50, list::Alignment::Left, ChangeColumn::Size, false, false, "1023 MB", {}},
        {text::kColumnFolder, 570, list::Alignment::Left, ChangeColumn::Folder, false, true, {}, {}},
        {text::kColumnExtension, 50, list::Alignment::Left, ChangeColumn::Extension, false, true, {}, {}},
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
        options.widestText = c.widestText;
        options.widestTextIds = c.widestTextIds;
        type->defineById(&localizer, c.textId, options);
        listBox.addColumn(type);
    }
    // sortBy flips a column's direction and makes it the first key: File Name twice, then Time
    // twice, leaves both ascending with Time first.
    for (const int column : {2, 2, 0, 0})
        listBox.sortBy(column);
}

}  // namespace s::file::gui::dialogs::fileaccess
