#include "ListBoxTesting.h"
#include "MenuTesting.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::platform::Point;
namespace hl = s::platform::headless;

class ListMenuTest : public s::gui::testing::MenuDesk {};

// The list's context menu, as the program has it: a right click on selected rows shows it at the
// pointer, Shift+F10 below the focused row; the command chosen reaches the menu's listeners
// through the list, after the menu's loop.
TEST_F(ListMenuTest, AListShowsItsContextMenuByPointerAndKeyboard)
{
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    ListBoxEx* box = makeListBoxEx(100, 100);
    ListBox2* list = box->getList();
    list->addColumn("Name", 100, 0, true, listbox_test::compareText, true, false, false, false, false);
    for (int i = 0; i < 5; ++i)
        list->addRow(listbox_test::nameRow("row " + std::to_string(i), i));
    root->add(box);
    owner->add(root);
    pump();
    s::thread::PooledPtr<PopupMenu> menu(makePopupMenu("Listbox Popup Menu", nullptr));
    menu->addItem(menuitem::makeMenuItem("Locate the File", 800));
    EventLog commands;
    menu->addListener(&commands);
    list->setContextMenu(menu.get());

    const auto rowPoint = [&](int row, int x) {
        return Point{list->getScreenX() + x, list->getScreenY() + list->rowsTop() + row * list->rowHeight() + 2};
    };
    const Point pointer = rowPoint(1, 30);
    Point opened;
    drive(
        [&] {
            hl::movePointer(*display, pointer);
            hl::click(*display, 2, pointer);
            pump();
        },
        [&] {
            waitForLevels(1);
            opened = Point{popupBounds(0).left, popupBounds(0).top};
            clickAt(rowCentre(0, 0));
        });
    EXPECT_EQ(opened, pointer);
    EXPECT_EQ(commands.codes(), std::vector<int>{PopupMenu::kCommand});
    EXPECT_EQ(menu->getCommand(), 800);

    // A left click focuses the list on its row.
    clickAt(rowPoint(1, 30));
    pump();
    ASSERT_EQ(owner->getFocus(), list);

    drive(
        [&] {
            hl::pressKey(*display, s::platform::VK_LSHIFT);
            hl::pressKey(*display, s::platform::VK_F10);
            hl::releaseKey(*display, s::platform::VK_F10);
            hl::releaseKey(*display, s::platform::VK_LSHIFT);
            pump();
        },
        [&] {
            waitForLevels(1);
            opened = Point{popupBounds(0).left, popupBounds(0).top};
            key(s::platform::VK_DOWN);
            key(s::platform::VK_RETURN);
        });
    EXPECT_EQ(opened.y, rowPoint(2, 0).y - 2) << "below the focused row";
    EXPECT_EQ(commands.codes().size(), 2u);
    // Rows are their maker's: the list gives them back with itself.
    list->clearAndRelease();
    owner->remove(root, true);
}

}  // namespace
