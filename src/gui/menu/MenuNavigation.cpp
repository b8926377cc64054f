/*
 * Turns a key pressed in an open menu into an outcome without changing any menu. menuRows copies a
 * popup's entries into plain rows. menuKeyAction maps a virtual key and the current row to an
 * action and a row. Arrow keys, Home and End use stepSelection, and other keys use rowForLetter.
 * Both searches wrap and skip rows that are not selectable. The caller carries the outcome out.
 */
#include "gui/menu/MenuNavigation.h"

#include "foundation/Utf8.h"
#include "gui/menu/PopupMenu.h"
#include "platform/Messages.h"

#include <glib.h>

#include <vector>

namespace s::gui::win {

namespace {

bool validRow(std::span<const MenuRow> rows, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < rows.size();
}

bool startsWithLetter(const std::string& caption, char32_t letter)
{
    char32_t first = 0;
    // A caption whose first character decodes to nothing matches no letter.
    if (caption.empty() || base::decodeUtf8(caption, 0, first) == 0)
        return false;
    return g_unichar_tolower(static_cast<gunichar>(first)) == g_unichar_tolower(static_cast<gunichar>(letter));
}

}  // namespace

std::vector<MenuRow> menuRows(const PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    rows.reserve(static_cast<std::size_t>(menu.getEntryCount()));
    for (int i = 0; i < menu.getEntryCount(); ++i)
        rows.push_back({menu.captionAt(i), menu.isEnabledAt(i), menu.submenuAt(i) != nullptr});
    return rows;
}

int stepSelection(std::span<const MenuRow> rows, int current, int step)
{
    const int count = static_cast<int>(rows.size());
    if (count == 0 || step == 0)
        return -1;
    step = step > 0 ? 1 : -1;
    // A start outside the rows is placed just before the first row (or just after the last), so
    // the first step lands on an end. Example: with 4 rows, current -1 and step -1, row starts at
    // 4 and the first try is 3.
    int row = validRow(rows, current) ? current : (step > 0 ? -1 : count);
    for (int tried = 0; tried < count; ++tried) {
        // The double modulo keeps negative values in range: in C++, (0 - 1) % 4 is -1, and (-1 +
        // 4) % 4 is 3.
        row = ((row + step) % count + count) % count;
        if (rows[static_cast<std::size_t>(row)].selectable)
            return row;
    }
    return -1;
}

int firstSelectable(std::span<const MenuRow> rows)
{
    return stepSelection(rows, -1, 1);
}

int lastSelectable(std::span<const MenuRow> rows)
{
    return stepSelection(rows, -1, -1);
}

int rowForLetter(std::span<const MenuRow> rows, int current, char32_t letter)
{
    const int count = static_cast<int>(rows.size());
    if (letter == 0)
        return -1;
    // The search begins after current, so pressing the same letter again cycles through the
    // matching rows. With 4 rows and current 3, it tries 0, 1, 2, then 3. With no rows, the loop
    // never runs, so nothing is divided by zero.
    const int start = validRow(rows, current) ? current : -1;
    for (int tried = 1; tried <= count; ++tried) {
        const int row = ((start + tried) % count + count) % count;
        const MenuRow& r = rows[static_cast<std::size_t>(row)];
        if (r.selectable && startsWithLetter(r.caption, letter))
            return row;
    }
    return -1;
}

MenuKeyOutcome menuKeyAction(std::span<const MenuRow> rows, int current, int virtualKey, char32_t letter,
                             MenuLevel level)
{
    using namespace platform;
    const bool onRow = validRow(rows, current) && rows[static_cast<std::size_t>(current)].selectable;
    const auto select = [](int row) {
        return row < 0 ? MenuKeyOutcome{} : MenuKeyOutcome{MenuKeyAction::Select, row};
    };
    switch (virtualKey) {
    case VK_DOWN:
        return select(stepSelection(rows, current, 1));
    case VK_UP:
        return select(stepSelection(rows, current, -1));
    case VK_HOME:
        return select(firstSelectable(rows));
    case VK_END:
        return select(lastSelectable(rows));
    case VK_RIGHT:
        if (onRow && rows[static_cast<std::size_t>(current)].hasSubmenu)
            return {MenuKeyAction::OpenSubmenu, current};
        return level.fromMenuBar ? MenuKeyOutcome{MenuKeyAction::NextBarEntry, -1} : MenuKeyOutcome{};
    case VK_LEFT:
        // In a submenu, Left closes that level rather than moving along the bar.
        if (level.isSubmenu)
            return {MenuKeyAction::CloseLevel, -1};
        return level.fromMenuBar ? MenuKeyOutcome{MenuKeyAction::PreviousBarEntry, -1} : MenuKeyOutcome{};
    case VK_RETURN:
    case VK_SPACE:
        if (!onRow)
            return {};
        return {rows[static_cast<std::size_t>(current)].hasSubmenu ? MenuKeyAction::OpenSubmenu : MenuKeyAction::Choose,
                current};
    case VK_ESCAPE:
        return {MenuKeyAction::CloseLevel, -1};
    default:
        return select(rowForLetter(rows, current, letter));
    }
}

}  // namespace s::gui::win
