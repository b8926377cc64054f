#include "ListBoxTesting.h"

#include "gui/drawer/TextLine.h"
#include "gui/text/FontSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace listbox_test;
using s::gui::testing::EventLog;
using win::ListBox2;
namespace hl = s::platform::headless;

// The default look's colours (no skin), as 0xRRGGBB.
constexpr std::uint32_t kRowBackground = 0xFFFFFF;
constexpr std::uint32_t kAlternate = 0xF3F3F3;
constexpr std::uint32_t kSelection = 0x0078D7;

class ListBox2Test : public ListDesk {};

TEST_F(ListBox2Test, WheelStepsOf45And28Pixels)
{
    openList();
    // A forward step of 3 lines: 45 pixels towards the top.
    EXPECT_EQ(list->wheelDistance(s::platform::WHEEL_DELTA), -45);
    // A backward step of 1 line with rows 20 pixels high: 15 raised to 1.4 x 20.
    system.desktop().wheelScrollLines = 1;
    list->setRowHeight(20);
    EXPECT_EQ(list->wheelDistance(-s::platform::WHEEL_DELTA), 28);
    EXPECT_EQ(list->wheelDistance(s::platform::WHEEL_DELTA), -15);

    // Turned over the list: 28 pixels down keep to whole rows of 20.
    addRows(100);
    hl::turnWheel(*display, -1, screenOfList(50, 60));
    pump();
    EXPECT_EQ(list->verticalScroll().getPosition(), 20);
    hl::turnWheel(*display, -1, screenOfList(50, 60));
    pump();
    EXPECT_EQ(list->verticalScroll().getPosition(), 40);
    hl::turnWheel(*display, 1, screenOfList(50, 60));
    pump();
    EXPECT_EQ(list->verticalScroll().getPosition(), 20);
}

TEST_F(ListBox2Test, TheLastColumnReachesTheRightEdge)
{
    openList();
    list->setAlternateRows(true);
    addRows(3);
    const std::vector<s::gui::win::ColumnSpan> spans = list->columnSpans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].naturalRight, 160);
    EXPECT_EQ(spans[1].right, list->getWidth());
    // Row 1 is shaded across the whole width, the space below the rows is not.
    EXPECT_EQ(pixelOf(*list, list->getWidth() - 2, rowMiddle(1)), kAlternate);
    EXPECT_EQ(pixelOf(*list, list->getWidth() - 2, rowMiddle(0)), kRowBackground);
    EXPECT_EQ(pixelOf(*list, list->getWidth() - 2, rowMiddle(5)), kRowBackground);
}

TEST_F(ListBox2Test, WithoutFullRowSelectTheBandRuns4PixelsPastTheText)
{
    openList();
    addRows(3);
    clickList(50, rowMiddle(1));
    ASSERT_EQ(list->getSelectedCount(), 1);
    // Where the text of "row 1" ends in the first cell (4 pixels in).
    const Rect cell = Rect::fromSize(0, list->rowsTop() + list->rowHeight(), 100, list->rowHeight());
    const Rect text = s::gui::drawer::placeTextLine("row 1", list->getRowFont(), Rect{cell.left + 4, cell.top, cell.right - 4, cell.bottom}, 0);
    EXPECT_EQ(pixelOf(*list, text.right + 3, rowMiddle(1) - 4), kSelection);
    EXPECT_EQ(pixelOf(*list, text.right + 4, rowMiddle(1) - 4), kRowBackground);
    EXPECT_EQ(pixelOf(*list, text.left, rowMiddle(1) - 4), kSelection);
    EXPECT_EQ(pixelOf(*list, text.left - 1, rowMiddle(1) - 4), kRowBackground);
    // Only the first cell of the row shows it.
    EXPECT_EQ(pixelOf(*list, 150, rowMiddle(1) - 4), kRowBackground);

    list->setFullRowSelect(true);
    pump();
    EXPECT_EQ(pixelOf(*list, 150, rowMiddle(1) - 4), kSelection);
    EXPECT_EQ(pixelOf(*list, list->getWidth() - 1, rowMiddle(1) - 4), kSelection);
}

TEST_F(ListBox2Test, SelectionEventsComeInOrder)
{
    openList();
    addRows(4);
    list->addSelectListener(&events);
    list->addDeselectListener(&events);
    list->addFirstSelectedListener(&events);
    list->addSelectionEmptiedListener(&events);
    clickList(50, rowMiddle(0));
    EXPECT_EQ(events.codes(), (std::vector<int>{20, 1}));
    events.clear();
    advance(1000);
    clickList(50, rowMiddle(2));
    EXPECT_EQ(events.codes(), (std::vector<int>{2, 21, 20, 1}));
    events.clear();
    advance(1000);
    hl::pressKey(*display, s::platform::VK_LCONTROL);
    clickList(50, rowMiddle(3));
    hl::releaseKey(*display, s::platform::VK_LCONTROL);
    pump();
    EXPECT_EQ(events.codes(), (std::vector<int>{1}));
    EXPECT_EQ(list->getSelectedCount(), 2);
    s::gui::listbox2::Record* row = nullptr;
    std::int64_t serial = 0;
    ASSERT_TRUE(list->getSelected(1, &row, &serial));
    EXPECT_EQ(row, list->getRow(3));
    EXPECT_EQ(serial, row->getSerial());
    EXPECT_FALSE(list->getSelected(2, &row, &serial));
}

TEST_F(ListBox2Test, APressBelowTheLastRowClearsTheSelectionAndPassesThrough)
{
    openList();
    window->setEasyDrag(true);
    addRows(3);
    list->setPassEmptyAreaClicks(true);
    // Where no row is, the press is the window's caption press: it moves the window.
    clickList(50, rowMiddle(1));
    ASSERT_EQ(list->getSelectedCount(), 1);
    advance(1000);
    const Rect before = Rect::fromSize(window->getX(), window->getY(), window->getWidth(), window->getHeight());
    const Point empty = screenOfList(50, rowMiddle(6));
    hl::movePointer(*display, empty);
    hl::pressButton(*display, 1, empty);
    hl::movePointer(*display, {empty.x + 20, empty.y + 10});
    hl::movePointer(*display, {empty.x + 40, empty.y + 30});
    hl::releaseButton(*display, 1, {empty.x + 40, empty.y + 30});
    pump();
    EXPECT_EQ(list->getSelectedCount(), 0);
    EXPECT_EQ(window->getX(), before.left + 40);
    EXPECT_EQ(window->getY(), before.top + 30);

    // A press on a row stays the list's: nothing moves.
    advance(1000);
    const Point row = screenOfList(50, rowMiddle(0));
    hl::movePointer(*display, row);
    hl::pressButton(*display, 1, row);
    hl::movePointer(*display, {row.x + 40, row.y + 30});
    hl::releaseButton(*display, 1, {row.x + 40, row.y + 30});
    pump();
    EXPECT_EQ(window->getX(), before.left + 40);
    EXPECT_EQ(list->getSelectedCount(), 1);

    // Without pass-through the press clears the selection and stops at the list.
    list->setPassEmptyAreaClicks(false);
    advance(1000);
    const Point again = screenOfList(50, rowMiddle(6));
    hl::movePointer(*display, again);
    hl::pressButton(*display, 1, again);
    hl::movePointer(*display, {again.x + 40, again.y + 30});
    hl::releaseButton(*display, 1, {again.x + 40, again.y + 30});
    pump();
    EXPECT_EQ(list->getSelectedCount(), 0);
    EXPECT_EQ(window->getX(), before.left + 40);
}

TEST_F(ListBox2Test, KeysMoveTheSelectionAndKeepTheFocusRowInSight)
{
    openList();
    addRows(100);
    clickList(50, rowMiddle(0));
    key(s::platform::VK_DOWN);
    key(s::platform::VK_DOWN);
    EXPECT_EQ(list->getSelectedCount(), 1);
    EXPECT_EQ(list->getRow(2)->isSelected(), true);
    hl::pressKey(*display, s::platform::VK_LSHIFT);
    key(s::platform::VK_DOWN);
    hl::releaseKey(*display, s::platform::VK_LSHIFT);
    pump();
    EXPECT_EQ(list->getSelectedCount(), 2);
    key(s::platform::VK_END);
    EXPECT_TRUE(list->getRow(99)->isSelected());
    EXPECT_EQ(list->getSelectedCount(), 1);
    // The last row came into sight: it is painted whole at the bottom.
    EXPECT_EQ(list->verticalScroll().getPosition(), list->verticalScroll().getMaxPosition());
    key(s::platform::VK_HOME);
    EXPECT_EQ(list->verticalScroll().getPosition(), 0);
    const int page = (list->getHeight() - list->rowsTop()) / list->rowHeight();
    key(s::platform::VK_NEXT);
    EXPECT_TRUE(list->getRow(page - 1)->isSelected());
    hl::pressKey(*display, s::platform::VK_LCONTROL);
    key('A');
    hl::releaseKey(*display, s::platform::VK_LCONTROL);
    pump();
    EXPECT_EQ(list->getSelectedCount(), 100);

    // A key listener that takes the key keeps the list from moving.
    struct Taker final : s::gui::events::IEventListener {
        ListBox2* list = nullptr;
        int onEvent(s::base::IObject*, int code) override
        {
            if (code == ListBox2::kKeyPressed && list->getLastKey() == s::platform::VK_DOWN)
                list->markKeyHandled();
            return 0;
        }
    } taker;
    taker.list = list;
    list->addKeyListener(&taker);
    key(s::platform::VK_HOME);
    key(s::platform::VK_DOWN);
    EXPECT_TRUE(list->getRow(0)->isSelected());
    EXPECT_EQ(list->getSelectedCount(), 1);
}

TEST_F(ListBox2Test, AHeaderClickReversesTheOrderAndADragMovesTheColumn)
{
    openList();
    addRows(5);
    list->sort();
    pump();
    list->addColumnClickListener(&events);
    list->addColumnClickedListener(&events);
    list->addSortedListener(&events);
    list->addColumnsReorderedListener(&events);
    win::ListHeader* header = list->getHeader();
    const Point size = screenOf(*header, 130, header->getHeight() / 2);
    hl::movePointer(*display, size);
    hl::click(*display, 1, size);
    pump();
    EXPECT_EQ(names(), (std::vector<std::string>{"row 4", "row 3", "row 2", "row 1", "row 0"}));
    EXPECT_EQ(events.codes(), (std::vector<int>{32, 26, 6}));
    EXPECT_EQ(list->getClickedColumn(), 1);
    advance(1000);
    hl::click(*display, 1, size);
    pump();
    EXPECT_EQ(names().front(), "row 0");

    // A double click on a header sorts once, not twice.
    advance(1000);
    hl::click(*display, 1, size);
    hl::click(*display, 1, size);
    pump();
    EXPECT_EQ(names().front(), "row 4");

    // Dragging "Size" to the left of "Name".
    advance(1000);
    hl::pressButton(*display, 1, size);
    pump();
    const Point left = screenOf(*header, 10, header->getHeight() / 2);
    hl::movePointer(*display, {size.x - 40, size.y});
    hl::movePointer(*display, left);
    hl::releaseButton(*display, 1, left);
    pump();
    EXPECT_EQ(list->getColumnOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(header->getColumnOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(names().front(), "row 4") << "a drag sorts nothing";
    EXPECT_EQ(events.codes().back(), win::ListBox2::kColumnsReordered);
    // A drag that puts the column back where it was changes no order.
    const std::size_t heard = events.codes().size();
    advance(1000);
    const Point first = screenOf(*header, 10, header->getHeight() / 2);
    hl::pressButton(*display, 1, first);
    pump();
    hl::movePointer(*display, {first.x + 5, first.y});
    hl::movePointer(*display, {first.x + 12, first.y});
    hl::releaseButton(*display, 1, {first.x + 12, first.y});
    pump();
    EXPECT_EQ(list->getColumnOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(events.codes().size(), heard) << "no reorder, no event";
}

TEST_F(ListBox2Test, DividersResizeAndFitTheirColumn)
{
    openList();
    const std::vector<lb::Record*> rows = addRows(3);
    win::ListHeader* header = list->getHeader();
    const int y = header->getHeight() / 2;
    EXPECT_EQ(header->dividerAt(100), 0);
    EXPECT_EQ(header->dividerAt(97), 0);
    EXPECT_EQ(header->dividerAt(50), -1);
    EXPECT_EQ(header->cursorAt({101, y}), s::platform::Cursor::SizeWE);
    const Point divider = screenOf(*header, 100, y);
    hl::movePointer(*display, divider);
    hl::pressButton(*display, 1, divider);
    pump();
    hl::movePointer(*display, {divider.x + 30, divider.y});
    hl::releaseButton(*display, 1, {divider.x + 30, divider.y});
    pump();
    EXPECT_EQ(list->getColumn(0)->getWidth(), 130);
    EXPECT_EQ(list->columnSpans()[1].left, 130);

    // A double click on the divider fits the column to its widest text.
    list->setCellValue(rows[1], rows[1]->getSerial(), 0,
                       lb::CellValue::ofPointer(new std::string("a much longer name than the others")));
    pump();
    advance(1000);
    const Point moved = screenOf(*header, 130, y);
    hl::click(*display, 1, moved);
    hl::click(*display, 1, moved);
    pump();
    const int text = s::gui::text::TextEngine::forThisThread()
                         .measure("a much longer name than the others", list->getRowFont(), s::gui::text::Flow::SingleLine, 0)
                         .width;
    EXPECT_EQ(list->columnPixelWidth(0), text + 8);
}

TEST_F(ListBox2Test, ARightPressSelectsTheRowBeforeTheMenu)
{
    struct Menu final : s::gui::IPopupMenu {
        ListBox2* list = nullptr;
        int shown = 0;
        int selectedThen = -1;
        Point at;
        std::vector<std::int32_t> dispatched;
        std::int32_t showBelow(int x, int y, s::gui::IComponent* owner) override
        {
            ++shown;
            selectedThen = list->getSelectedCount();
            at = {x, y};
            EXPECT_EQ(owner, list);
            return -1;
        }
        std::int32_t showAbove(int x, int y, s::gui::IComponent* owner) override { return showBelow(x, y, owner); }
        bool ownsCommand(std::int32_t id) const override { return id == 800; }
        void dispatchCommand(std::int32_t id) override { dispatched.push_back(id); }
        std::int32_t getCommand() const override { return dispatched.empty() ? -1 : dispatched.back(); }
        void addListener(s::gui::events::IEventListener*) override {}
        void recycle() override {}
        void reset() override {}
    } menu;
    openList();
    menu.list = list;
    addRows(4);
    EventLog& before = events;
    list->addBeforeMenuListener(&before);
    clickList(50, rowMiddle(0));
    // Without a menu nothing shows; on an unselected row the press selects it alone first.
    advance(1000);
    clickList(50, rowMiddle(2), 2);
    EXPECT_TRUE(list->getRow(2)->isSelected());
    EXPECT_TRUE(before.codes().empty());
    list->setContextMenu(&menu);
    advance(1000);
    clickList(50, rowMiddle(3), 2);
    EXPECT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.selectedThen, 1);
    EXPECT_TRUE(list->getRow(3)->isSelected());
    EXPECT_EQ(before.codes(), (std::vector<int>{ListBox2::kBeforeMenu}));
    EXPECT_EQ(menu.at, screenOfList(50, rowMiddle(3)));
    // A right click where no row is leaves the selection to the menu.
    advance(1000);
    clickList(50, rowMiddle(8), 2);
    EXPECT_EQ(menu.shown, 2);
    // Nothing selected: no menu.
    list->deselectAll();
    advance(1000);
    clickList(50, rowMiddle(8), 2);
    EXPECT_EQ(menu.shown, 2);

    // The command chosen comes back to the list, which has its menu tell it; others are not its.
    EXPECT_EQ(list->handleMessage(s::platform::WM_COMMAND, 800, 0), 1);
    EXPECT_EQ(list->handleMessage(s::platform::WM_COMMAND, 801, 0), 0);
    EXPECT_EQ(menu.dispatched, std::vector<std::int32_t>{800});
    // From the keyboard the menu shows below the focused row, only over a selection.
    EXPECT_EQ(list->handleMessage(s::platform::WM_CONTEXTMENU, 0, -1), 0);
    clickList(50, rowMiddle(1));
    EXPECT_EQ(list->handleMessage(s::platform::WM_CONTEXTMENU, 0, -1), 1);
    EXPECT_EQ(menu.shown, 3);
    EXPECT_EQ(menu.at.y, screenOfList(0, list->rowsTop() + 2 * list->rowHeight()).y) << "below the focused row";
}

TEST_F(ListBox2Test, UntidyNamesStayOnOneLineInsideTheirCell)
{
    openList();
    list->setAlternateRows(false);
    const std::string folder(4000, 'd');
    for (const std::string& name :
         {std::string("tab\there\nnew line\rreturn\x01\x7F"), std::string("bad \xFF\xFE bytes \xC3"),
          std::string("\xD8\xAA\xD8\xBA\xD9\x8A\xD9\x8A\xD8\xB1 \xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81.txt"),
          "/" + folder})
        list->addRow(nameRow(name, 1));
    list->addRow(nameRow("", 0));
    pump();
    // Nothing of the first column's texts reaches past its cell: the second column (numbers at
    // the right, so its left part is empty) and the rows between stay plain background.
    for (int row = 0; row < 4; ++row) {
        const int top = list->rowsTop() + row * list->rowHeight();
        for (int x = 100; x < 130; ++x) {
            for (int y = top; y < top + list->rowHeight(); ++y)
                ASSERT_EQ(pixelOf(*list, x, y), kRowBackground) << "row " << row << " at " << x << "," << y;
        }
    }
    // Nor into the row below: its name is empty.
    const int emptyTop = list->rowsTop() + 4 * list->rowHeight();
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(pixelOf(*list, x, emptyTop + list->rowHeight() / 2), kRowBackground) << x;
}

TEST_F(ListBox2Test, RowsFromAWorkerInBatchesAgreeWithWhatIsPainted)
{
    openList(Rect::fromSize(100, 100, 300, 400));
    RecordingDrawer recorder;
    list->setDrawer(&recorder, false);
    constexpr int kRows = 20000;
    std::vector<lb::Record*> rows;
    std::atomic<bool> done{false};
    // The worker adds 20,000 rows in batches of 1,000 (redraw held around each), then takes
    // every second row out and sorts, as a filter switch does.
    std::thread worker([&] {
        for (int batch = 0; batch < kRows / 1000; ++batch) {
            list->setRedrawSuspended(true);
            for (int i = batch * 1000; i < (batch + 1) * 1000; ++i) {
                rows.push_back(nameRow("row " + std::to_string(i), kRows - i));
                list->addRow(rows.back());
            }
            list->setRedrawSuspended(false);
        }
        list->setRedrawSuspended(true);
        for (int i = 0; i < kRows; i += 2)
            list->removeRow(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(i)]->getSerial());
        list->sortBy(1);
        list->sortBy(1);  // ascending again, and first in the sort order
        list->sort();
        list->setRedrawSuspended(false);
        done = true;
    });
    while (!done)
        display->serveOnce(10);
    worker.join();
    pump();
    ASSERT_EQ(list->getRowCount(), kRows / 2);
    // Sorted by size: the odd rows, whose sizes were kRows - i, smallest first.
    for (int i = 0; i < list->getRowCount(); ++i) {
        ASSERT_EQ(list->getRow(i)->getPosition(), i);
        ASSERT_EQ(numberAt(i), 2 * i + 1);
    }
    // What was painted last is the model's first rows, in its order.
    recorder.painted.clear();
    list->redraw();
    pump();
    const int visible = (list->getHeight() - list->rowsTop() + list->rowHeight() - 1) / list->rowHeight();
    std::vector<std::string> painted;
    for (const auto& cell : recorder.painted) {
        if (cell.rect.left == 0)
            painted.push_back(cell.text);
    }
    ASSERT_EQ(static_cast<int>(painted.size()), visible);
    for (int i = 0; i < visible; ++i)
        EXPECT_EQ(painted[static_cast<std::size_t>(i)], textAt(i, 0));
    // The rows taken out are the worker's; give them back.
    for (int i = 0; i < kRows; i += 2)
        s::thread::giveBack(rows[static_cast<std::size_t>(i)]);
    list->setDrawer(nullptr, false);
}

TEST_F(ListBox2Test, AStaleHandleDoesNothing)
{
    openList();
    std::vector<lb::Record*> rows = addRows(3);
    const std::int64_t serial = rows[1]->getSerial();
    list->removeAndRelease(rows[1], serial);
    pump();
    ASSERT_EQ(list->getRowCount(), 2);
    // The same row made again for another purpose: the old handle touches nothing.
    lb::Record* again = nameRow("again", 9);
    list->addRow(again);
    list->removeRow(again, serial);
    list->removeRow(rows[0], rows[0]->getSerial() + 1);
    list->setCellValue(rows[0], rows[0]->getSerial() + 1, 0, lb::CellValue::ofInteger(0));
    pump();
    EXPECT_EQ(names(), (std::vector<std::string>{"row 0", "row 2", "again"}));
    // Removing the first row renumbers the others.
    list->removeRow(rows[0], rows[0]->getSerial());
    pump();
    EXPECT_EQ(list->getRow(0)->getPosition(), 0);
    EXPECT_EQ(list->getRow(1)->getPosition(), 1);
    s::thread::giveBack(rows[0]);
}

}  // namespace
