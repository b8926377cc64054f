#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IPoolable.h"
#include "gui/list/DataType.h"
#include "gui/list/Record.h"
#include "gui/list/RowSet.h"
#include "gui/list/Selection.h"

#include <cstdint>
#include <span>
#include <vector>

namespace s::gui::listbox2 {

// The model of a list: the columns in definition order with their display order and the sort
// order (most significant first), the rows in display order, the set of rows it holds (which
// validates row handles), and the selection. Used on one thread: the list control's.
class List final : public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;

    List() = default;
    ~List() { reset(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Appends the column (the list owns it from now on) to the columns, the display order and
    // the sort order; returns its index.
    int addColumn(DataType* column);
    int getColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Null out of range.
    DataType* getColumn(int index) const;
    // Accepts only a permutation of the column indices; returns whether it was taken.
    bool setColumnOrder(std::span<const int> order);
    const std::vector<int>& getColumnOrder() const { return m_columnOrder; }
    const std::vector<int>& getSortOrder() const { return m_sortOrder; }

    // Flips the column's direction and makes it the most significant sort key; does not sort.
    void sortBy(int column);
    // Orders the rows by the sort order (stable) and renumbers their positions. Rows appended
    // since the last sort are sorted among themselves and merged into the others, which are in
    // order already: a refresh that adds a few rows to a long list costs a search per new row,
    // not a sort of the list.
    void sort();
    // A cell's value of the row changed: the row may be out of order now.
    void valueChanged(const Record& row);
    // Negative, 0 or positive as a orders before, with or after b under the sort order.
    int compareRows(const Record& a, const Record& b) const;

    // Both refuse a row that is in a list already. insert puts the row at index, or at the end
    // when index is not below the row count. A row a filter hid comes back selected, and as
    // focus or anchor when the list has none, if it was when it was hidden.
    bool append(Record& row, ISelectionObserver* observer = nullptr);
    bool insert(int index, Record& row, ISelectionObserver* observer = nullptr);
    // Whether the handle names a row of this list: the row is in the set and has that serial.
    // The row is not looked at unless it is in the set.
    bool contains(const Record* row, std::int64_t serial) const;
    // Takes the row out (it stays with its maker); false for a stale or foreign handle.
    bool remove(Record& row, std::int64_t serial, ISelectionObserver* observer = nullptr);
    // Takes out every valid handle's row with one renumbering pass; stale, foreign and repeated
    // handles are passed over. Returns how many rows left.
    int removeAll(std::span<const RowHandle> handles, ISelectionObserver* observer = nullptr);
    // The two halves of removeAll, for callers that decide row by row: each valid row leaves the
    // set at once (so a repeated handle is refused the second time), and compactRemoved closes
    // the gaps with one renumbering pass and updates the selection.
    bool detachForRemoval(Record* row, std::int64_t serial);
    void compactRemoved(ISelectionObserver* observer);
    // Takes every row out, last first; the rows stay with their makers.
    void clear(ISelectionObserver* observer = nullptr);
    // A filter hides the row: it leaves the list as with detachForRemoval, and keeps whether it
    // was selected, focus or anchor, for when it is added again. A selection is the user's choice
    // of changes, which a filter only hides for a while. The row is its caller's (made and not
    // given back), so no serial is asked and its owner tells whether it is in this list.
    bool detachHidden(Record* row);

    int getRowCount() const { return static_cast<int>(m_rows.size()); }
    // Null out of range.
    Record* getRow(int index) const;
    const std::vector<Record*>& rows() const { return m_rows; }
    Record* firstRow() const { return getRow(0); }
    // The neighbour in display order. Past the end: the first (last) row with wrap, else null;
    // an invalid handle gives the first (last) row with wrap, else null.
    Record* nextRow(const Record* row, std::int64_t serial, bool wrap) const;
    Record* previousRow(const Record* row, std::int64_t serial, bool wrap) const;

    Selection& selection() { return m_selection; }
    const Selection& selection() const { return m_selection; }

    void recycle() override { thread::giveBack(this); }
    // No columns, no rows (the rows stay with their makers), no selection.
    void reset() override;

private:
    enum HiddenMark : std::uint8_t { kHiddenSelected = 1, kHiddenFocus = 2, kHiddenAnchor = 4 };

    std::uint8_t hiddenMarksOf(const Record& row) const;
    void restoreHiddenMarks(Record& row, ISelectionObserver* observer);
    void mergeAppended(std::size_t sorted);
    // The row at position is detached: compactRemoved closes the gap.
    void markGap(std::size_t position);
    void detach(Record& row);
    // What detach does to the row itself, not to the set.
    static void leave(Record& row);
    void renumberFrom(std::size_t index);

    std::vector<DataType*> m_columns;
    std::vector<int> m_columnOrder;
    std::vector<int> m_sortOrder;
    std::vector<Record*> m_rows;
    RowSet m_set;
    // The lowest position detached since the last compaction; the row count when none.
    std::size_t m_firstGap = SIZE_MAX;
    // Since then, 1 at each position detached (kept for its room).
    std::vector<std::uint8_t> m_gaps;
    // Rows hidden since then: out of the list, still in the set until the compaction.
    std::size_t m_hiddenInSet = 0;
    // The rows before this index are in sort order (those after were appended since).
    std::size_t m_sortedCount = 0;
    // The new rows while sort merges them (kept for its room).
    std::vector<Record*> m_merging;
    Selection m_selection;
};

}  // namespace s::gui::listbox2
