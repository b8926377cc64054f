/*
 * Checks a list's selection against a five-row list: the codes its events send and their order,
 * the order in which it keeps rows, how removing or sorting rows affects it, and the click and key
 * gestures built on it. Every test starts from the fixture's list, with one integer column holding
 * 0 to 4 and nothing selected. EventLog gathers codes, and take() hands them over and empties the
 * log. A code 1 comes for each row added and a code 2 for each row dropped; 20 comes before the 1
 * when the selection was empty, and 21 after the 2 that empties it.
 */
#include "ListTestSupport.h"

#include "gui/list/SelectionGestures.h"

#include <gtest/gtest.h>

namespace {

using namespace list_test;

struct SelectionFixture : ::testing::Test {
    lb::List list;
    OwnedRows owned;
    EventLog events;
    // Pointers in the order they were appended, so rows[i] holds the value i and sits at position
    // i.
    std::vector<lb::Record*> rows;

    void SetUp() override
    {
        list.addColumn(integerColumn("n"));
        for (int i = 0; i < 5; ++i) {
            rows.push_back(owned.add(rowOf({i})));
            list.append(*rows.back());
        }
    }
    lb::Selection& selection() { return list.selection(); }
    // Reads the selection in its own stored order, which is not always display order.
    std::vector<lb::Record*> selected() const
    {
        std::vector<lb::Record*> out;
        for (std::size_t i = 0; i < list.selection().count(); ++i)
            out.push_back(list.selection().at(i).row);
        return out;
    }
};

TEST_F(SelectionFixture, EventsComeInTheirOrder)
{
    selection().select(*rows[2], &events);
    EXPECT_EQ(events.take(), (std::vector<int>{20, 1}));
    selection().select(*rows[2], &events);  // already selected: nothing
    EXPECT_TRUE(events.take().empty());
    selection().select(*rows[0], &events);
    EXPECT_EQ(events.take(), (std::vector<int>{1}));
    selection().deselect(*rows[2], &events);
    EXPECT_EQ(events.take(), (std::vector<int>{2}));
    selection().deselect(*rows[0], &events);
    EXPECT_EQ(events.take(), (std::vector<int>{2, 21}));
    selection().deselect(*rows[0], &events);
    EXPECT_TRUE(events.take().empty());
}

TEST_F(SelectionFixture, KeepsSelectionOrderAndDeselectsLastFirst)
{
    for (int i : {3, 1, 4})
        selection().select(*rows[static_cast<std::size_t>(i)], nullptr);
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[3], rows[1], rows[4]}));
    EXPECT_EQ(selection().at(1).serial, rows[1]->getSerial());
    // An index past the end yields an entry with a null row rather than failing.
    EXPECT_EQ(selection().at(9).row, nullptr);
    selection().sortIntoDisplayOrder();
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[1], rows[3], rows[4]}));

    struct Order final : lb::ISelectionObserver {
        std::vector<int> left;
        const lb::List* list = nullptr;
        // Records how many rows are still selected at each deselect event (code 2), and -1 for any
        // other code.
        void onSelectionEvent(int code) override { left.push_back(code == 2 ? list->selection().count() : -1); }
    } order;
    order.list = &list;
    selection().deselectAll(&order);
    // Each row left before its event: 2, 1 and 0 rows remained, then the emptied event.
    EXPECT_EQ(order.left, (std::vector<int>{2, 1, 0, -1}));
    for (lb::Record* row : rows)
        EXPECT_FALSE(row->isSelected());
}

TEST_F(SelectionFixture, RemovedRowsLeaveTheSelectionWithTheirEvents)
{
    selection().select(*rows[1], nullptr);
    selection().select(*rows[3], nullptr);
    selection().setFocus(rows[3]);
    selection().setAnchor(rows[1]);

    // The anchor was on the removed row, so it is cleared; the focus, on another row, stays.
    list.remove(*rows[1], rows[1]->getSerial(), &events);
    EXPECT_EQ(events.take(), (std::vector<int>{2}));
    EXPECT_EQ(selection().getAnchor(), nullptr);
    EXPECT_EQ(selection().getFocus(), rows[3]);

    // A batch removal drops them in one pass, with the same events.
    selection().select(*rows[4], nullptr);
    std::vector<lb::RowHandle> batch = {{rows[3], rows[3]->getSerial()}, {rows[4], rows[4]->getSerial()}};
    // Two deselect events, then a single emptied event once the last selected row is gone.
    list.removeAll(batch, &events);
    EXPECT_EQ(events.take(), (std::vector<int>{2, 2, 21}));
    EXPECT_EQ(selection().count(), 0u);
    EXPECT_EQ(selection().getFocus(), nullptr);

    selection().select(*rows[0], nullptr);
    list.clear(&events);
    EXPECT_EQ(events.take(), (std::vector<int>{2, 21}));
    EXPECT_EQ(list.getRowCount(), 0);
}

TEST_F(SelectionFixture, SortingKeepsTheSelectedRows)
{
    selection().select(*rows[0], nullptr);
    selection().select(*rows[4], nullptr);
    // Row 0 then moves to the last position, yet the selection keeps its own order and both rows
    // stay selected.
    list.sortBy(0);  // descending
    list.sort();
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[0], rows[4]}));
    EXPECT_EQ(rows[0]->getPosition(), 4);
    EXPECT_TRUE(rows[0]->isSelected());
}

TEST_F(SelectionFixture, ClicksSelectAsUsersExpect)
{
    // The first field reads as Control and the second as Shift, judging by the names given to
    // these values.
    const lb::Modifiers none, control{true, false}, shift{false, true}, both{true, true};
    lb::clickRow(list, 1, none, true, &events);
    EXPECT_EQ(events.take(), (std::vector<int>{20, 1}));
    lb::clickRow(list, 3, none, true, &events);
    // The old row leaves first (the selection is empty for a moment), then the new one comes.
    EXPECT_EQ(events.take(), (std::vector<int>{2, 21, 20, 1}));
    lb::clickRow(list, 0, control, true, &events);
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[3], rows[0]}));
    lb::clickRow(list, 3, control, true, &events);  // toggles off; the anchor moves there all the same
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[0]}));
    EXPECT_EQ(selection().getAnchor(), rows[3]);
    events.take();

    // Shift: from the anchor to the clicked row, nothing else.
    lb::clickRow(list, 2, shift, true, &events);
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[3], rows[2]}));
    // Row 0 leaves first, emptying the selection (2, 21); then anchor row 3 and clicked row 2 come
    // in, in that order (20, 1, 1).
    EXPECT_EQ(events.take(), (std::vector<int>{2, 21, 20, 1, 1}));
    lb::clickRow(list, 1, shift, true, &events);  // a longer range, same anchor
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[3], rows[2], rows[1]}));
    EXPECT_EQ(events.take(), (std::vector<int>{1}));
    lb::clickRow(list, 2, shift, true, &events);  // a shorter one drops row 1
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[3], rows[2]}));
    EXPECT_EQ(events.take(), (std::vector<int>{2}));
    EXPECT_EQ(selection().getAnchor(), rows[3]);
    EXPECT_EQ(selection().getFocus(), rows[2]);
    lb::clickRow(list, 4, control, true, nullptr);
    // The Control click on row 4 moved the anchor there, so this range runs 4..0; rows 3 and 2
    // were already selected and are not added twice.
    lb::clickRow(list, 0, both, true, nullptr);  // adds 4..0 and keeps the rest
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[3], rows[2], rows[4], rows[1], rows[0]}));

    // A plain click on a selected row keeps it and drops the others.
    lb::clickRow(list, 4, none, true, &events);
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[4]}));
    // Rows 3, 2, 1 and 0 leave; row 4 stays selected, so no select event comes.
    EXPECT_EQ(events.take(), (std::vector<int>{2, 2, 2, 2}));

    // Without multi-select every click selects one row.
    lb::clickRow(list, 0, both, false, nullptr);
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[0]}));
    lb::clickRow(list, 99, none, true, nullptr);  // no such row: nothing
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[0]}));
}

TEST_F(SelectionFixture, KeysMoveTheFocusAndTheSelection)
{
    using K = lb::NavigationKey;
    // Each case calls navigationTarget(focus, 5 rows, key, page of 3), where -1 means no focus.
    // PageDown from 0 lands on 2, page minus one rows on, and from 3 it stops at the last row, 4.
    const struct {
        int focus;
        K key;
        int target;
    } targets[] = {
        {-1, K::Down, 0}, {-1, K::Up, 0}, {-1, K::End, 4}, {0, K::Up, 0},       {0, K::Down, 1},
        {4, K::Down, 4},  {2, K::Home, 0}, {2, K::End, 4},  {0, K::PageDown, 2}, {3, K::PageDown, 4},
        {4, K::PageUp, 2}, {1, K::PageUp, 0},
    };
    for (const auto& t : targets)
        EXPECT_EQ(lb::navigationTarget(t.focus, 5, t.key, 3), t.target) << t.focus << " " << static_cast<int>(t.key);
    // With no rows at all there is no target.
    EXPECT_EQ(lb::navigationTarget(0, 0, K::Down, 3), -1);
    EXPECT_EQ(lb::navigationTarget(0, 5, K::PageDown, 0), 1);  // a page is at least a row

    lb::moveFocusTo(list, 1, {}, true, nullptr);
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[1]}));
    // The anchor is row 1 from the plain move, so the range 1..3 is selected.
    lb::moveFocusTo(list, 3, {false, true}, true, nullptr);  // Shift+Down twice
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[1], rows[2], rows[3]}));
    lb::moveFocusTo(list, 4, {true, false}, true, &events);  // Control: only the focus moves
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(selection().getFocus(), rows[4]);
    lb::toggleFocusRow(list, true, nullptr);  // Control+Space
    EXPECT_EQ(selected(), (std::vector<lb::Record*>{rows[1], rows[2], rows[3], rows[4]}));

    // Rows 1 to 4 were already selected, so only row 0 is added, giving a single event.
    lb::selectAll(list, true, &events);
    EXPECT_EQ(events.take(), (std::vector<int>{1}));
    EXPECT_EQ(selection().count(), 5u);
    // With multi-select off, selectAll changes nothing and sends no events.
    lb::selectAll(list, false, &events);
    EXPECT_TRUE(events.take().empty());
}

}  // namespace
