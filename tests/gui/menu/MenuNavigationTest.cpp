/*
 * Tests the pure keyboard-navigation helpers that popups use to move and jump their highlight.
 * Rows are given as aggregates of caption, selectable flag and submenu flag, and each helper works
 * on the row indexes of such a vector. The last test builds those rows from a real PopupMenu
 * through menuRows.
 */
#include "gui/menu/MenuItem.h"
#include "gui/menu/MenuNavigation.h"
#include "gui/menu/PopupMenu.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace s::gui::win;
using s::platform::VK_DOWN;
using s::platform::VK_END;
using s::platform::VK_ESCAPE;
using s::platform::VK_HOME;
using s::platform::VK_LEFT;
using s::platform::VK_RETURN;
using s::platform::VK_RIGHT;
using s::platform::VK_SPACE;
using s::platform::VK_UP;

// 0 separator, 1 Open, 2 Options (disabled), 3 separator, 4 Exit, 5 Skin (submenu), 6 Ёлка.
const std::vector<MenuRow> kRows = {
    {"", false, false},     {"Open", true, false}, {"Options", false, false}, {"", false, false},
    {"Exit", true, false},  {"Skin", true, true},  {"Ёлка", true, false},
};

// stepSelection moves from current by step over rows that are not selectable and wraps at both
// ends. From -1, a step of 1 gives the first selectable row and -1 gives the last. For example, 4
// by -1 passes separator 3 and disabled 2 and lands on 1, and 1 by -1 passes separator 0 and wraps
// to 6. The case 2 by 1 shows that starting on a disabled row still works.
TEST(MenuNavigationTest, ArrowsSkipSeparatorsAndDisabledRowsAndWrap)
{
    struct Case {
        int current;
        int step;
        int expected;
    };
    const Case cases[] = {
        {-1, 1, 1}, {1, 1, 4}, {4, 1, 5}, {6, 1, 1}, {-1, -1, 6}, {1, -1, 6}, {4, -1, 1}, {2, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepSelection(kRows, c.current, c.step), c.expected) << c.current << " by " << c.step;
    EXPECT_EQ(firstSelectable(kRows), 1);
    EXPECT_EQ(lastSelectable(kRows), 6);

    const std::vector<MenuRow> nothing = {{"", false, false}, {"Greyed", false, false}};
    // When no row is selectable, or there are no rows at all, the result is -1 rather than a loop
    // forever.
    EXPECT_EQ(stepSelection(nothing, -1, 1), -1);
    EXPECT_EQ(stepSelection({}, -1, 1), -1);
}

// rowForLetter searches from the row after current, wrapping around, and matches only selectable
// rows. It ignores case, including for the non-ASCII Ё, and gives -1 for an unmatched letter or
// for letter 0.
TEST(MenuNavigationTest, LettersJumpToTheNextRowStartingWithThemWithoutCase)
{
    struct Case {
        int current;
        char32_t letter;
        int expected;
    };
    const Case cases[] = {
        {-1, U'e', 4}, {-1, U'E', 4}, {4, U'e', 4},  // the only one: stays
        {-1, U'o', 1},                                // "Options" is disabled
        {-1, U's', 5}, {-1, U'ё', 6}, {-1, U'Ё', 6}, {-1, U'x', -1}, {-1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowForLetter(kRows, c.current, c.letter), c.expected) << static_cast<int>(c.letter);

    const std::vector<MenuRow> twins = {{"Save", true, false}, {"Exit", true, false}, {"Skin", true, true}};
    // Save (0) and Skin (2) both start with s: from -1 the first wins, from 0 it goes on to 2, and
    // from 2 it wraps back to 0.
    EXPECT_EQ(rowForLetter(twins, -1, U's'), 0);
    EXPECT_EQ(rowForLetter(twins, 0, U's'), 2);
    EXPECT_EQ(rowForLetter(twins, 2, U's'), 0);
}

// menuKeyAction maps a key and its letter to an action and a row, where row is -1 unless the
// action concerns a row. Right and Enter on a submenu row open it; Enter and Space on a plain row
// choose it.
TEST(MenuNavigationTest, KeysActAsInNativeMenus)
{
    struct Case {
        int current;
        int key;
        char32_t letter;
        MenuLevel level;
        MenuKeyAction action;
        int row;
    };
    // barTop and barSub differ only in the first flag. Right and Left on a plain row do nothing at
    // the default level, move along the bar at barTop, and Left closes the level at barSub.
    const MenuLevel top{};
    const MenuLevel barTop{false, true};
    const MenuLevel barSub{true, true};
    const Case cases[] = {
        {-1, VK_DOWN, 0, top, MenuKeyAction::Select, 1},
        {1, VK_UP, 0, top, MenuKeyAction::Select, 6},
        {4, VK_HOME, 0, top, MenuKeyAction::Select, 1},
        {1, VK_END, 0, top, MenuKeyAction::Select, 6},
        {5, VK_RIGHT, 0, top, MenuKeyAction::OpenSubmenu, 5},
        {5, VK_RETURN, 0, top, MenuKeyAction::OpenSubmenu, 5},
        {4, VK_RETURN, 0, top, MenuKeyAction::Choose, 4},
        {4, VK_SPACE, U' ', top, MenuKeyAction::Choose, 4},
        {-1, VK_RETURN, 0, top, MenuKeyAction::None, -1},
        {2, VK_RETURN, 0, top, MenuKeyAction::None, -1},  // a disabled row chooses nothing
        {4, VK_RIGHT, 0, top, MenuKeyAction::None, -1},
        {4, VK_RIGHT, 0, barTop, MenuKeyAction::NextBarEntry, -1},
        {4, VK_LEFT, 0, top, MenuKeyAction::None, -1},
        {4, VK_LEFT, 0, barTop, MenuKeyAction::PreviousBarEntry, -1},
        {4, VK_LEFT, 0, barSub, MenuKeyAction::CloseLevel, -1},
        {4, VK_ESCAPE, 0, barSub, MenuKeyAction::CloseLevel, -1},
        {4, VK_ESCAPE, 0, top, MenuKeyAction::CloseLevel, -1},
        {-1, 'S', U's', top, MenuKeyAction::Select, 5},
        {-1, 'Q', U'q', top, MenuKeyAction::None, -1},
    };
    for (const Case& c : cases) {
        const MenuKeyOutcome outcome = menuKeyAction(kRows, c.current, c.key, c.letter, c.level);
        EXPECT_EQ(outcome.action, c.action) << "key " << c.key << " on " << c.current;
        EXPECT_EQ(outcome.row, c.row) << "key " << c.key << " on " << c.current;
    }
}

TEST(MenuNavigationTest, RowsOfAMenuFollowItsEntries)
{
    s::thread::PooledPtr<PopupMenu> menu(makePopupMenu("Top", nullptr));
    menu->addItem(s::gui::menuitem::makeMenuItem("Open", 1));
    menu->addItem(s::gui::menuitem::makeSeparator());
    menu->addSubmenu(makePopupMenu("Skin", nullptr));
    menu->addItem(s::gui::menuitem::makeMenuItem("Exit", 2));
    // The 2 here is Exit's command id, not a position, so the fourth row becomes unselectable.
    menu->setItemEnabled(2, false);
    const std::vector<MenuRow> rows = menuRows(*menu);
    // Four rows: the three items plus the submenu, in the order they were added, with the
    // separator kept as an unselectable row and the submenu row captioned with its title.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].caption, "Open");
    EXPECT_TRUE(rows[0].selectable);
    EXPECT_FALSE(rows[1].selectable);
    EXPECT_TRUE(rows[2].hasSubmenu);
    EXPECT_EQ(rows[2].caption, "Skin");
    EXPECT_FALSE(rows[3].selectable);
}

}  // namespace
