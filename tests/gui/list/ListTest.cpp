/*
 * Checks lb::List, a list of records whose cells sit in columns: the column and sort orders it
 * accepts, sorts that stay stable across repeated calls and appended rows, and the row handles of
 * a record pointer plus serial that removal, insertion and neighbour lookup must check. Most tests
 * use ThreeColumns, which adds three integer columns and appends rows through OwnedRows from the
 * shared test support, then compare column values and row order after each change. One test
 * compares the list's sort with std::stable_sort of the same rows after random changes of every
 * kind. Others cover cell values released through a counting cleaner and lb::stableMergeSort on
 * its own.
 */
#include "ListTestSupport.h"

#include "gui/list/StableMergeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace list_test;

// A list with three integer columns: 0, 1 and 2.
struct ThreeColumns : ::testing::Test {
    lb::List list;
    OwnedRows owned;

    void SetUp() override
    {
        list.addColumn(integerColumn("a"));
        list.addColumn(integerColumn("b"));
        list.addColumn(integerColumn("c"));
    }
    // Each row is made and kept by owned, and the list must accept it.
    lb::Record* append(std::initializer_list<std::int64_t> values)
    {
        lb::Record* row = owned.add(rowOf(values));
        EXPECT_TRUE(list.append(*row));
        return row;
    }
};

// Refused orders are the wrong length, repeated indexes, or indexes outside 0 to 2 including
// negative and INT_MAX; each refusal leaves the order as it was.
TEST_F(ThreeColumns, AcceptsOnlyPermutationsAsColumnOrder)
{
    EXPECT_EQ(list.getColumnOrder(), (std::vector<int>{0, 1, 2}));
    const std::vector<std::vector<int>> refused = {
        {}, {0, 1}, {0, 1, 2, 3}, {0, 0, 1}, {2, 2, 2}, {0, 1, 3}, {-1, 0, 1}, {0, 1, 2147483647},
    };
    for (const auto& order : refused) {
        EXPECT_FALSE(list.setColumnOrder(order));
        EXPECT_EQ(list.getColumnOrder(), (std::vector<int>{0, 1, 2}));
    }
    EXPECT_TRUE(list.setColumnOrder(std::vector<int>{2, 0, 1}));
    EXPECT_EQ(list.getColumnOrder(), (std::vector<int>{2, 0, 1}));
}

// sortBy toggles a column's direction and moves it to the front: 2 gives {2, 0, 1} descending, and
// 2 again turns it ascending in place; then 1 twice gives {1, 2, 0} and 0 twice gives {0, 1, 2},
// all ascending.
TEST_F(ThreeColumns, SortByTwiceRestoresTheDirectionAndLeadsTheOrder)
{
    EXPECT_EQ(list.getSortOrder(), (std::vector<int>{0, 1, 2}));
    list.sortBy(2);
    EXPECT_FALSE(list.getColumn(2)->isAscending());
    EXPECT_EQ(list.getSortOrder(), (std::vector<int>{2, 0, 1}));
    list.sortBy(2);
    EXPECT_TRUE(list.getColumn(2)->isAscending());
    EXPECT_EQ(list.getSortOrder(), (std::vector<int>{2, 0, 1}));
    // The program's calls (2, 2, 0, 0) leave every column ascending, 0 then 2 leading.
    list.sortBy(1);
    list.sortBy(1);
    list.sortBy(0);
    list.sortBy(0);
    EXPECT_EQ(list.getSortOrder(), (std::vector<int>{0, 1, 2}));
    // A column index past the last is ignored.
    list.sortBy(7);  // no such column
    EXPECT_EQ(list.getSortOrder(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ThreeColumns, SortsByTheSortOrderAndRenumbers)
{
    // Sorted by 0, 1, 2 ascending the rows become (1,9,-1), (1,9,0), (2,0,5), (2,1,0); with column
    // 0 made descending they become (2,0,5), (2,1,0), (1,9,-1), (1,9,0).
    append({2, 1, 0});
    append({1, 9, 0});
    append({2, 0, 5});
    append({1, 9, -1});
    list.sort();
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{1, 1, 2, 2}));
    EXPECT_EQ(columnValues(list, 2), (std::vector<std::int64_t>{-1, 0, 5, 0}));
    EXPECT_TRUE(positionsMatch(list));
    list.sortBy(0);  // descending, still first
    list.sort();
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{2, 2, 1, 1}));
    EXPECT_EQ(columnValues(list, 1), (std::vector<std::int64_t>{0, 1, 9, 9}));
    EXPECT_TRUE(positionsMatch(list));
}

// Column 3 has no comparator yet leads the sort order, and one row has a single cell; the sort
// must still finish, with the one-cell row first.
TEST_F(ThreeColumns, UnsortableColumnsAndMissingCellsAreSafe)
{
    auto* column = s::thread::take<lb::DataType>();
    column->define("plain", lb::ColumnOptions());  // not sortable, no comparator
    list.addColumn(column);
    list.sortBy(3);
    append({1, 0, 0, 9});
    append({0});  // short of cells: goes first in columns it lacks
    append({0, 0, 0, 1});
    list.sort();
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{0, 0, 1}));
    EXPECT_EQ(list.getRow(0)->getCellCount(), 1u);
}

// Every key is equal, so however the sort order changes, a stable sort must keep the rows exactly
// as appended; the user data only tells them apart.
TEST_F(ThreeColumns, EqualRowsKeepTheirOrderThroughAnyNumberOfSorts)
{
    // 20,000 rows with identical keys, tagged by their user data.
    std::vector<lb::Record*> made;
    for (std::intptr_t i = 0; i < 20000; ++i) {
        lb::Record* row = owned.add(rowOf({7, 7, 7}, reinterpret_cast<void*>(i)));
        list.append(*row);
        made.push_back(row);
    }
    for (int round = 0; round < 5; ++round) {
        list.sortBy(round % 3);
        list.sort();
        ASSERT_EQ(list.rows(), made) << "round " << round;
    }
    EXPECT_TRUE(positionsMatch(list));
}

// A sort after rows were appended merges them into the rows sorted before; after any other
// change (inserts, removals, values, another sort order) the order must still be exactly what a
// stable sort of the whole list gives.
TEST_F(ThreeColumns, EverySortAgreesWithAStableSortOfTheWholeList)
{
    // A fixed seed makes the rounds repeatable, and values 0 to 22 give many ties, so stability
    // matters.
    std::mt19937 random(29);
    const auto value = [&] { return static_cast<std::int64_t>(random() % 23); };
    const auto appendSome = [&](int count) {
        for (int i = 0; i < count; ++i)
            append({value(), value(), value()});
    };
    appendSome(500);
    // Six kinds of change take turns, ten rounds each, so every kind is followed by a sort.
    for (int round = 0; round < 60; ++round) {
        switch (round % 6) {
        case 0:
            appendSome(static_cast<int>(random() % 40));  // fewer than the sorted rows: merged
            break;
        case 1:
            appendSome(600);  // more than half the list: a whole sort
            break;
        case 2: {
            lb::Record* row = owned.add(rowOf({value(), value(), value()}));
            // The index is taken modulo the row count, so the list must not be empty here.
            list.insert(static_cast<int>(random() % static_cast<unsigned>(list.getRowCount())), *row);
            appendSome(3);
            break;
        }
        case 3:
            for (int i = 0; i < 100; ++i) {
                lb::Record* row = list.getRow(static_cast<int>(random() % static_cast<unsigned>(list.getRowCount())));
                // Removal is in two stages: rows are detached one by one, then compacted in one
                // call.
                list.detachForRemoval(row, row->getSerial());
            }
            list.compactRemoved(nullptr);
            appendSome(5);
            break;
        case 4: {
            lb::Record* row = list.getRow(static_cast<int>(random() % static_cast<unsigned>(list.getRowCount())));
            // After a cell's value changes, valueChanged tells the list the row's place in the
            // order may be wrong.
            row->getCell(1)->setValue(lb::CellValue::ofInteger(value()));
            list.valueChanged(*row);
            appendSome(2);
            break;
        }
        case 5:
            list.sortBy(static_cast<int>(random() % 3));
            appendSome(7);
            break;
        }
        // Expected order is the current rows stable-sorted with the list's own comparison, so ties
        // must keep their present order through list.sort.
        std::vector<lb::Record*> expected = list.rows();
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const lb::Record* a, const lb::Record* b) { return list.compareRows(*a, *b) < 0; });
        list.sort();
        ASSERT_EQ(list.rows(), expected) << "round " << round;
        ASSERT_TRUE(positionsMatch(list)) << "round " << round;
    }
}

// Sizes include empty and single lists; the comparator is three-way, so 5 against 3 gives 1 - 0 =
// 1 and equal keys give 0.
TEST(StableMergeSort, AgreesWithTheStandardStableSort)
{
    std::mt19937 random(13);
    for (const std::size_t size : {0u, 1u, 2u, 6u, 7u, 8u, 13u, 100u, 1000u, 20000u}) {
        // Few distinct keys, so stability shows: pairs of (key, original index).
        std::vector<std::pair<int, int>> items(size);
        for (std::size_t i = 0; i < size; ++i)
            items[i] = {static_cast<int>(random() % 17), static_cast<int>(i)};
        auto expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
        lb::stableMergeSort(items, [](auto& a, auto& b) { return (a.first > b.first) - (a.first < b.first); });
        EXPECT_EQ(items, expected) << "size " << size;
    }
}

// A handle is a record pointer plus its serial: a wrong serial is neither contained nor removed,
// and the row stays.
TEST_F(ThreeColumns, HandlesAreCheckedAgainstTheSetAndTheSerial)
{
    lb::Record* row = append({1, 2, 3});
    const std::int64_t serial = row->getSerial();
    EXPECT_TRUE(list.contains(row, serial));
    EXPECT_FALSE(list.contains(row, serial + 1));
    EXPECT_FALSE(list.remove(*row, serial + 1));
    EXPECT_EQ(list.getRowCount(), 1);

    // Taken out, given back, made again: a new serial, and the old handle touches nothing.
    EXPECT_TRUE(list.remove(*row, serial));
    EXPECT_TRUE(row->isRemoved());
    // owned stops listing the row before it is given back.
    owned.rows.clear();
    s::thread::giveBack(row);
    lb::Record* again = owned.add(lb::makeRecord(nullptr));
    // The new record gets a higher serial, so the old handle cannot match it.
    EXPECT_GT(again->getSerial(), serial);
    list.append(*again);
    EXPECT_FALSE(list.remove(*again, serial));
    EXPECT_EQ(list.getRowCount(), 1);

    // A row of another list is foreign here.
    lb::List other;
    lb::Record* foreign = owned.add(rowOf({0}));
    other.append(*foreign);
    EXPECT_FALSE(list.remove(*foreign, foreign->getSerial()));
    EXPECT_FALSE(list.append(*foreign));  // already in a list
    EXPECT_EQ(other.getRowCount(), 1);
    other.remove(*foreign, foreign->getSerial());
}

// Removing the first row shifts every later row up and sets the removed row's position to -1.
TEST_F(ThreeColumns, RemovingRenumbersTheFollowingRows)
{
    std::vector<lb::Record*> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(append({i, 0, 0}));
    ASSERT_TRUE(list.remove(*rows[0], rows[0]->getSerial()));
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(positionsMatch(list));
    EXPECT_EQ(rows[0]->getPosition(), -1);

    // A batch: every second row, a repeated handle and a stale one, one pass.
    std::vector<lb::RowHandle> batch = {{rows[1], rows[1]->getSerial()}, {rows[3], rows[3]->getSerial()},
                                        {rows[5], rows[5]->getSerial()}, {rows[3], rows[3]->getSerial()},
                                        {rows[2], rows[2]->getSerial() + 1}, {rows[0], rows[0]->getSerial()}};
    // Only rows 1, 3 and 5 go: the repeated handle of 3, the stale serial of 2 and the already
    // removed row 0 are skipped, leaving values 2 and 4.
    EXPECT_EQ(list.removeAll(batch), 3);
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{2, 4}));
    EXPECT_TRUE(positionsMatch(list));

    // Inserting renumbers too; an index past the end appends.
    list.insert(0, *rows[0]);
    list.insert(99, *rows[5]);
    list.insert(-4, *rows[1]);
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{0, 2, 4, 5, 1}));
    EXPECT_TRUE(positionsMatch(list));
}

// Without wrap the ends give nullptr; with wrap they give the opposite end.
TEST_F(ThreeColumns, NeighboursWithAndWithoutWrap)
{
    lb::Record* a = append({0, 0, 0});
    append({1, 0, 0});
    lb::Record* c = append({2, 0, 0});
    EXPECT_EQ(list.nextRow(a, a->getSerial(), false), list.getRow(1));
    EXPECT_EQ(list.nextRow(c, c->getSerial(), false), nullptr);
    EXPECT_EQ(list.nextRow(c, c->getSerial(), true), a);
    EXPECT_EQ(list.previousRow(a, a->getSerial(), true), c);
    EXPECT_EQ(list.previousRow(a, a->getSerial(), false), nullptr);
    // An invalid handle: the first (last) row with wrap, else none.
    EXPECT_EQ(list.nextRow(a, a->getSerial() + 5, true), a);
    EXPECT_EQ(list.previousRow(nullptr, 0, true), c);
    EXPECT_EQ(list.nextRow(nullptr, 0, false), nullptr);
}

// Replacing 5 by 8 releases one value, and giving back the row takes it out of the list and
// releases both of its cells, three in all.
TEST_F(ThreeColumns, ARowGivenBackLeavesItsListAndReleasesItsCells)
{
    CountingCleaner cleaner;
    lb::Record* row = lb::makeRecord(nullptr);
    lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(5), &cleaner, integerText));
    lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(6), &cleaner, integerText));
    list.append(*row);
    append({1, 1, 1});
    lb::SubRecord* first = row->getCell(0);
    ASSERT_NE(first, nullptr);
    first->setValue(lb::CellValue::ofInteger(8));
    EXPECT_EQ(cleaner.released, 1);
    EXPECT_EQ(first->getText(), "8");

    s::thread::giveBack(row);
    EXPECT_EQ(cleaner.released, 3);
    EXPECT_EQ(list.getRowCount(), 1);
    EXPECT_TRUE(positionsMatch(list));
}

// kCellRoom cells fit and the next is refused and released; replacing 3 by 4 releases one more;
// giving back the row releases its kCellRoom cells, for kCellRoom + 2 in all.
TEST_F(ThreeColumns, CellTextsFollowTheirValueAndAFullRowRefusesMoreCells)
{
    CountingCleaner cleaner;
    lb::Record* row = lb::makeRecord(nullptr);
    for (int i = 0; i < lb::Record::kCellRoom; ++i)
        EXPECT_TRUE(lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(i), &cleaner, integerText)));
    // The cells moved into the row: nothing was released on the way.
    EXPECT_EQ(cleaner.released, 0);
    // One cell more is refused, its value released rather than leaked.
    EXPECT_FALSE(lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(lb::Record::kCellRoom), &cleaner, integerText)));
    EXPECT_EQ(cleaner.released, 1);
    EXPECT_EQ(row->getCellCount(), static_cast<std::size_t>(lb::Record::kCellRoom));
    EXPECT_EQ(row->getCell(lb::Record::kCellRoom), nullptr);

    lb::SubRecord& cell = *row->getCell(3);
    EXPECT_EQ(cell.getText(), "3");
    cell.setValue(lb::CellValue::ofInteger(4));
    EXPECT_EQ(cell.getText(), "4");
    cell.setValue(lb::CellValue::ofInteger(4));
    EXPECT_EQ(cleaner.released, 2) << "the same value again is not released";
    std::string buffer = "left over";
    // makeText replaces the whole buffer with the cell's text rather than appending to it.
    cell.makeText(buffer);
    EXPECT_EQ(buffer, "4");

    s::thread::giveBack(row);
    EXPECT_EQ(cleaner.released, lb::Record::kCellRoom + 2);
}

}  // namespace
