/*
 * Keeps one list's selected rows as handles in selection order and reports each change to an
 * optional observer through tell, which skips a null observer. select and deselect set the row's
 * own m_selected flag together with m_rows, so the flag and the vector stay in step. deselect,
 * deselectAll and forgetRowsOutOfList all end in the same 2-then-21 reporting. Focus and anchor
 * are plain pointers kept apart from m_rows; this file clears them in forget, forgetRowsOutOfList
 * and clear.
 */
#include "gui/list/Selection.h"

#include <algorithm>

namespace s::gui::listbox2 {

namespace {

void tell(ISelectionObserver* observer, int code)
{
    if (observer != nullptr)
        observer->onSelectionEvent(code);
}

}  // namespace

RowHandle Selection::at(std::size_t index) const
{
    return index < m_rows.size() ? m_rows[index] : RowHandle();
}

void Selection::select(Record& row, ISelectionObserver* observer)
{
    if (row.m_selected)
        return;
    row.m_selected = true;
    // The handle keeps the serial the row had at the moment it was selected.
    m_rows.push_back({&row, row.getSerial()});
    // The size is checked after the push, so 20 comes only when this row is now the single
    // selected row, and always before its 1.
    if (m_rows.size() == 1)
        tell(observer, kFirstSelected);
    tell(observer, kRowSelected);
}

void Selection::reportDeselected(ISelectionObserver* observer) const
{
    tell(observer, kRowDeselected);
    if (m_rows.empty())
        tell(observer, kSelectionEmptied);
}

void Selection::deselect(Record& row, ISelectionObserver* observer)
{
    if (!row.m_selected)
        return;
    row.m_selected = false;
    // std::next(found).base() turns the reverse iterator into the forward iterator of the same
    // element, which erase needs.
    const auto found = std::find_if(m_rows.rbegin(), m_rows.rend(), [&](const RowHandle& h) { return h.row == &row; });
    if (found != m_rows.rend())
        m_rows.erase(std::next(found).base());
    reportDeselected(observer);
}

void Selection::deselectAll(ISelectionObserver* observer)
{
    while (!m_rows.empty()) {
        Record* row = m_rows.back().row;
        // Popped before the flag is cleared and the report made, so reportDeselected sees the
        // shrunken vector and gives 21 only after the last row.
        m_rows.pop_back();
        row->m_selected = false;
        reportDeselected(observer);
    }
}

void Selection::sortIntoDisplayOrder()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const RowHandle& a, const RowHandle& b) { return a.row->getPosition() < b.row->getPosition(); });
}

void Selection::forget(Record& row, ISelectionObserver* observer)
{
    if (m_focus == &row)
        m_focus = nullptr;
    if (m_anchor == &row)
        m_anchor = nullptr;
    deselect(row, observer);
}

void Selection::forgetRowsOutOfList(ISelectionObserver* observer)
{
    if (m_focus != nullptr && m_focus->getOwner() == nullptr)
        m_focus = nullptr;
    if (m_anchor != nullptr && m_anchor->getOwner() == nullptr)
        m_anchor = nullptr;
    std::size_t gone = 0;
    // The predicate also clears each leaving row's flag and counts it; the events wait until the
    // vector has been compacted.
    const auto kept = std::remove_if(m_rows.begin(), m_rows.end(), [&](const RowHandle& h) {
        if (h.row->getOwner() != nullptr)
            return false;
        h.row->m_selected = false;
        ++gone;
        return true;
    });
    m_rows.erase(kept, m_rows.end());
    // One deselection event per row that left, then the emptied event once, as if they had
    // left one by one.
    for (std::size_t i = 0; i < gone; ++i)
        tell(observer, kRowDeselected);
    if (gone > 0 && m_rows.empty())
        tell(observer, kSelectionEmptied);
}

void Selection::clear()
{
    // No observer is told anything here, unlike deselectAll.
    for (const RowHandle& h : m_rows)
        h.row->m_selected = false;
    m_rows.clear();
    m_focus = nullptr;
    m_anchor = nullptr;
}

}  // namespace s::gui::listbox2
