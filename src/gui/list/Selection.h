#pragma once

#include "gui/list/Record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace s::gui::listbox2 {

// The list's selection events.
enum SelectionEvent : int {
    kRowSelected = 1,
    kRowDeselected = 2,
    kFirstSelected = 20,
    kSelectionEmptied = 21,
};

// Told each selection event as it happens.
class ISelectionObserver {
public:
    virtual void onSelectionEvent(int code) = 0;

protected:
    ~ISelectionObserver() = default;
};

// The selected rows of one list in the order they were selected, with the serial each had, and
// the two rows keyboard and mouse selection work from: the focus row (where the keyboard is) and
// the anchor (where a Shift range starts). Every change reports its events: a row that became
// selected gives 20 when the selection now holds exactly it, then 1; a row that lost the
// selected state gives 2, then 21 when the selection is now empty.
class Selection {
public:
    std::size_t count() const { return m_rows.size(); }
    // The i-th selected row in selection order; an empty handle past the end.
    RowHandle at(std::size_t index) const;

    // Nothing happens for a row already selected.
    void select(Record& row, ISelectionObserver* observer);
    void deselect(Record& row, ISelectionObserver* observer);
    // Every selected row loses the state, last selected first.
    void deselectAll(ISelectionObserver* observer);
    // Puts the selection into display order.
    void sortIntoDisplayOrder();

    Record* getFocus() const { return m_focus; }
    void setFocus(Record* row) { m_focus = row; }
    Record* getAnchor() const { return m_anchor; }
    void setAnchor(Record* row) { m_anchor = row; }

    // A row leaves the list: it loses the selected state and stops being focus or anchor.
    void forget(Record& row, ISelectionObserver* observer);
    // The same for every selected row whose owner has been cleared, in one pass; the focus and
    // anchor are dropped when their row is among them.
    void forgetRowsOutOfList(ISelectionObserver* observer);
    // Empties the selection without events (the list is being reset).
    void clear();

private:
    void reportDeselected(ISelectionObserver* observer) const;

    std::vector<RowHandle> m_rows;
    Record* m_focus = nullptr;
    Record* m_anchor = nullptr;
};

}  // namespace s::gui::listbox2
