#include "gui/list/List.h"

#include "gui/list/StableMergeSort.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace s::gui::listbox2 {

int List::addColumn(DataType* column)
{
    const int index = getColumnCount();
    m_columns.push_back(column);
    m_columnOrder.push_back(index);
    m_sortOrder.push_back(index);
    m_sortedCount = 0;
    return index;
}

DataType* List::getColumn(int index) const
{
    return index >= 0 && index < getColumnCount() ? m_columns[static_cast<std::size_t>(index)] : nullptr;
}

bool List::setColumnOrder(std::span<const int> order)
{
    if (order.size() != m_columns.size())
        return false;
    std::vector<bool> seen(order.size(), false);
    for (const int index : order) {
        if (index < 0 || index >= getColumnCount() || seen[static_cast<std::size_t>(index)])
            return false;
        seen[static_cast<std::size_t>(index)] = true;
    }
    m_columnOrder.assign(order.begin(), order.end());
    return true;
}

void List::sortBy(int column)
{
    DataType* type = getColumn(column);
    if (type == nullptr)
        return;
    type->setAscending(!type->isAscending());
    m_sortedCount = 0;
    const auto found = std::find(m_sortOrder.begin(), m_sortOrder.end(), column);
    if (found != m_sortOrder.end())
        std::rotate(m_sortOrder.begin(), found, found + 1);
}

int List::compareRows(const Record& a, const Record& b) const
{
    for (const int column : m_sortOrder) {
        const DataType* type = m_columns[static_cast<std::size_t>(column)];
        if (!type->isSortable() || type->getComparator() == nullptr)
            continue;
        const SubRecord* first = a.getCell(static_cast<std::size_t>(column));
        const SubRecord* second = b.getCell(static_cast<std::size_t>(column));
        int r;
        if (first == nullptr || second == nullptr)
            r = (first != nullptr) - (second != nullptr);  // a row short of the cell goes first
        else
            r = type->getComparator()(first->getValue(), second->getValue(), nullptr);
        if (r != 0)
            return type->isAscending() ? r : (r < 0 ? 1 : -1);
    }
    return 0;
}

void List::sort()
{
    const std::size_t sorted = std::min(m_sortedCount, m_rows.size());
    // Merging costs a binary search per new row: worth it while the new rows are the fewer.
    if (sorted < m_rows.size() - sorted)
        stableMergeSort(m_rows, [this](const Record* a, const Record* b) { return compareRows(*a, *b); });
    else if (sorted < m_rows.size())
        mergeAppended(sorted);
    m_sortedCount = m_rows.size();
    renumberFrom(0);
}

void List::mergeAppended(std::size_t sorted)
{
    const auto before = [this](const Record* a, const Record* b) { return compareRows(*a, *b) < 0; };
    m_merging.assign(m_rows.begin() + static_cast<std::ptrdiff_t>(sorted), m_rows.end());
    stableMergeSort(m_merging, [this](const Record* a, const Record* b) { return compareRows(*a, *b); });
    // From the back: each new row goes after the sorted rows that do not order after it (so rows
    // that compare equal keep the sorted ones first, as a stable sort would), and the sorted rows
    // past it move up as a block.
    auto sortedEnd = m_rows.begin() + static_cast<std::ptrdiff_t>(sorted);
    auto out = m_rows.end();
    for (auto next = m_merging.rbegin(); next != m_merging.rend(); ++next) {
        const auto at = std::upper_bound(m_rows.begin(), sortedEnd, *next, before);
        out = std::move_backward(at, sortedEnd, out);
        *--out = *next;
        sortedEnd = at;
    }
    m_merging.clear();
}

void List::valueChanged(const Record& row)
{
    if (row.m_owner == this)
        m_sortedCount = std::min(m_sortedCount, static_cast<std::size_t>(row.m_position));
}

void List::renumberFrom(std::size_t index)
{
    for (std::size_t i = index; i < m_rows.size(); ++i)
        m_rows[i]->m_position = static_cast<std::int32_t>(i);
}

bool List::append(Record& row, ISelectionObserver* observer)
{
    return insert(getRowCount(), row, observer);
}

bool List::insert(int index, Record& row, ISelectionObserver* observer)
{
    if (row.m_owner != nullptr)
        return false;
    // Rows hidden and not yet compacted leave the set by the address at their old place: that
    // place is closed first, so a row coming back is not taken out of the set again.
    if (m_hiddenInSet > 0)
        compactRemoved(observer);
    const std::size_t at = index >= 0 && index < getRowCount() ? static_cast<std::size_t>(index) : m_rows.size();
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), &row);
    // Detached rows waiting for their compaction keep their marks where they are.
    if (m_firstGap != SIZE_MAX) {
        m_gaps.insert(m_gaps.begin() + static_cast<std::ptrdiff_t>(at), 0);
        m_firstGap += at <= m_firstGap ? 1 : 0;
    }
    m_sortedCount = std::min(m_sortedCount, at);
    m_set.insert(&row);
    row.m_owner = this;
    row.m_removed = false;
    renumberFrom(at);
    if (row.m_hiddenMarks != 0)
        restoreHiddenMarks(row, observer);
    return true;
}

std::uint8_t List::hiddenMarksOf(const Record& row) const
{
    return static_cast<std::uint8_t>((row.m_selected ? kHiddenSelected : 0) |
                                     (m_selection.getFocus() == &row ? kHiddenFocus : 0) |
                                     (m_selection.getAnchor() == &row ? kHiddenAnchor : 0));
}

void List::restoreHiddenMarks(Record& row, ISelectionObserver* observer)
{
    const std::uint8_t marks = std::exchange(row.m_hiddenMarks, 0);
    if ((marks & kHiddenFocus) != 0 && m_selection.getFocus() == nullptr)
        m_selection.setFocus(&row);
    if ((marks & kHiddenAnchor) != 0 && m_selection.getAnchor() == nullptr)
        m_selection.setAnchor(&row);
    if ((marks & kHiddenSelected) != 0)
        m_selection.select(row, observer);
}

bool List::contains(const Record* row, std::int64_t serial) const
{
    // A hidden row stays in the set until the compaction that follows: its owner says it left.
    return m_set.contains(row) && row->m_owner == this && row->getSerial() == serial;
}

void List::leave(Record& row)
{
    row.m_owner = nullptr;
    row.m_position = -1;
    row.m_removed = true;
}

void List::detach(Record& row)
{
    m_set.erase(&row);
    leave(row);
}

bool List::remove(Record& row, std::int64_t serial, ISelectionObserver* observer)
{
    if (!contains(&row, serial))
        return false;
    const std::size_t at = static_cast<std::size_t>(row.m_position);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(at));
    if (m_firstGap != SIZE_MAX) {
        m_gaps.erase(m_gaps.begin() + static_cast<std::ptrdiff_t>(at));
        m_firstGap -= at < m_firstGap ? 1 : 0;
    }
    m_sortedCount -= at < m_sortedCount ? 1 : 0;
    detach(row);
    renumberFrom(at);
    m_selection.forget(row, observer);
    return true;
}

int List::removeAll(std::span<const RowHandle> handles, ISelectionObserver* observer)
{
    int removed = 0;
    for (const RowHandle& handle : handles)
        removed += detachForRemoval(handle.row, handle.serial) ? 1 : 0;
    compactRemoved(observer);
    return removed;
}

bool List::detachForRemoval(Record* row, std::int64_t serial)
{
    if (!contains(row, serial))
        return false;
    markGap(static_cast<std::size_t>(row->m_position));
    detach(*row);
    return true;
}

void List::markGap(std::size_t position)
{
    if (m_firstGap == SIZE_MAX)
        m_gaps.assign(m_rows.size(), 0);
    m_firstGap = std::min(m_firstGap, position);
    m_gaps[position] = 1;
}

void List::compactRemoved(ISelectionObserver* observer)
{
    if (m_firstGap == SIZE_MAX)
        return;
    const std::size_t first = m_firstGap;
    m_firstGap = SIZE_MAX;
    // Hidden rows leave the set here. When most rows left, the set is made again from those that
    // stay (one fill and a few inserts) instead of a probe and a shift in the table per row.
    const bool remakeSet = m_hiddenInSet * 2 > m_rows.size();
    const bool eraseHidden = m_hiddenInSet > 0 && !remakeSet;
    m_hiddenInSet = 0;
    // One pass over the rows from the first gap: each kept row moves down and is renumbered, and
    // the sorted rows are counted again (what is kept keeps its order). The gaps are read from
    // their marks, not from the rows that left: those are not touched again.
    std::size_t kept = first;
    std::size_t sortedKept = first;
    for (std::size_t i = first; i < m_rows.size(); ++i) {
        if (m_gaps[i] != 0) {
            // By address: a row removed (not hidden) left the set already and is not read.
            if (eraseHidden)
                m_set.erase(m_rows[i]);
            continue;
        }
        Record* row = m_rows[i];
        sortedKept += i < m_sortedCount ? 1 : 0;
        row->m_position = static_cast<std::int32_t>(kept);
        m_rows[kept++] = row;
    }
    m_sortedCount = std::min(m_sortedCount, sortedKept);
    m_rows.resize(kept);
    if (remakeSet) {
        m_set.clear();
        for (const Record* row : m_rows)
            m_set.insert(row);
    }
    m_selection.forgetRowsOutOfList(observer);
}

void List::clear(ISelectionObserver* observer)
{
    m_selection.deselectAll(observer);
    m_selection.setFocus(nullptr);
    m_selection.setAnchor(nullptr);
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row)
        leave(**row);
    m_rows.clear();
    // At once rather than a lookup per row.
    m_set.clear();
    m_firstGap = SIZE_MAX;
    m_hiddenInSet = 0;
    m_sortedCount = 0;
}

bool List::detachHidden(Record* row)
{
    // The row is the caller's, so its owner tells whether it is in this list; it leaves the set
    // at the compaction.
    if (row == nullptr || row->m_owner != this)
        return false;
    row->m_hiddenMarks = hiddenMarksOf(*row);
    markGap(static_cast<std::size_t>(row->m_position));
    leave(*row);
    ++m_hiddenInSet;
    return true;
}

Record* List::getRow(int index) const
{
    return index >= 0 && index < getRowCount() ? m_rows[static_cast<std::size_t>(index)] : nullptr;
}

Record* List::nextRow(const Record* row, std::int64_t serial, bool wrap) const
{
    if (!contains(row, serial))
        return wrap ? firstRow() : nullptr;
    Record* next = getRow(row->getPosition() + 1);
    return next != nullptr || !wrap ? next : firstRow();
}

Record* List::previousRow(const Record* row, std::int64_t serial, bool wrap) const
{
    Record* last = getRow(getRowCount() - 1);
    if (!contains(row, serial))
        return wrap ? last : nullptr;
    Record* previous = getRow(row->getPosition() - 1);
    return previous != nullptr || !wrap ? previous : last;
}

void List::reset()
{
    m_selection.clear();
    for (Record* row : m_rows)
        detach(*row);
    m_rows.clear();
    m_set.clear();
    m_firstGap = SIZE_MAX;
    m_hiddenInSet = 0;
    m_sortedCount = 0;
    for (DataType* column : m_columns)
        thread::giveBack(column);
    m_columns.clear();
    m_columnOrder.clear();
    m_sortOrder.clear();
}

}  // namespace s::gui::listbox2
