/*
 * Turns clicks and navigation keys into changes of a List's Selection, every change going through
 * Selection::select and deselect so the observer hears each event. clickRow is the hub:
 * moveFocusTo and toggleFocusRow both end in it, and it chooses selectAlone, extendTo or a toggle
 * from the modifiers and multiSelect. keepOnlyRange deselects before any selecting is done.
 * navigationTarget is plain arithmetic on indices and touches no list.
 */
#include "gui/list/SelectionGestures.h"

#include "gui/list/List.h"

#include <algorithm>
#include <vector>

namespace s::gui::listbox2 {

namespace {

// Deselects every selected row outside [first, last] (by position), last selected first.
void keepOnlyRange(List& list, int first, int last, ISelectionObserver* observer)
{
    Selection& selection = list.selection();
    std::vector<Record*> leaving;
    // Indices run from last to first so rows leave last selected first; they are collected before
    // any deselect, because deselect erases from the vector being read.
    for (std::size_t i = selection.count(); i-- > 0;) {
        Record* row = selection.at(i).row;
        if (row->getPosition() < first || row->getPosition() > last)
            leaving.push_back(row);
    }
    for (Record* row : leaving)
        selection.deselect(*row, observer);
}

// Selects the rows from the anchor's position towards index, in that order.
void selectRange(List& list, int anchorIndex, int index, ISelectionObserver* observer)
{
    // For example, anchor 5 and index 2 give step -1 and select 5, 4, 3, 2; equal indices select
    // just that one row.
    const int step = index >= anchorIndex ? 1 : -1;
    for (int i = anchorIndex;; i += step) {
        list.selection().select(*list.getRow(i), observer);
        if (i == index)
            break;
    }
}

void selectAlone(List& list, Record& row, ISelectionObserver* observer)
{
    // A range of one position drops every other selected row but keeps this one if it was selected
    // already, so it gets no 2-then-1 pair.
    keepOnlyRange(list, row.getPosition(), row.getPosition(), observer);
    list.selection().select(row, observer);
    list.selection().setFocus(&row);
    list.selection().setAnchor(&row);
}

void extendTo(List& list, Record& row, bool add, ISelectionObserver* observer)
{
    Selection& selection = list.selection();
    // The anchor falls back to the focus, then to the clicked row itself, in which case from and
    // to are equal and the row is selected alone.
    Record* anchor = selection.getAnchor() != nullptr ? selection.getAnchor() : selection.getFocus();
    if (anchor == nullptr)
        anchor = &row;
    const int from = anchor->getPosition();
    const int to = row.getPosition();
    if (!add)
        keepOnlyRange(list, std::min(from, to), std::max(from, to), observer);
    selectRange(list, from, to, observer);
    // The anchor is written back, since it may have come from a fallback, so the next Shift click
    // extends from the same row.
    selection.setAnchor(anchor);
    selection.setFocus(&row);
}

}  // namespace

void clickRow(List& list, int index, Modifiers modifiers, bool multiSelect, ISelectionObserver* observer)
{
    Record* row = list.getRow(index);
    if (row == nullptr)
        return;
    // Without multiSelect, Control and Shift are ignored and every click selects one row.
    if (!multiSelect || (!modifiers.control && !modifiers.shift))
        return selectAlone(list, *row, observer);
    if (modifiers.shift)
        return extendTo(list, *row, modifiers.control, observer);
    Selection& selection = list.selection();
    if (row->isSelected())
        selection.deselect(*row, observer);
    else
        selection.select(*row, observer);
    selection.setFocus(row);
    selection.setAnchor(row);
}

void moveFocusTo(List& list, int index, Modifiers modifiers, bool multiSelect, ISelectionObserver* observer)
{
    Record* row = list.getRow(index);
    if (row == nullptr)
        return;
    // Control alone moves the keyboard focus without changing the selection.
    if (multiSelect && modifiers.control && !modifiers.shift) {
        list.selection().setFocus(row);
        return;
    }
    clickRow(list, index, modifiers, multiSelect, observer);
}

void toggleFocusRow(List& list, bool multiSelect, ISelectionObserver* observer)
{
    Record* focus = list.selection().getFocus();
    if (focus == nullptr)
        return;
    // Modifiers{true, false} is Control alone, which clickRow treats as a toggle of the focus row.
    clickRow(list, focus->getPosition(), Modifiers{true, false}, multiSelect, observer);
}

void selectAll(List& list, bool multiSelect, ISelectionObserver* observer)
{
    if (!multiSelect)
        return;
    for (Record* row : list.rows())
        list.selection().select(*row, observer);
}

int navigationTarget(int focusIndex, int rowCount, NavigationKey key, int pageRows)
{
    if (rowCount <= 0)
        return -1;
    const int last = rowCount - 1;
    // For example, pageRows 10 gives a page of 9; pageRows 1 or less gives 1.
    const int page = std::max(1, pageRows - 1);
    // With no valid focus every key lands on the first row, except End, which lands on the last.
    if (focusIndex < 0 || focusIndex > last)
        return key == NavigationKey::End ? last : 0;
    switch (key) {
    case NavigationKey::Up:
        return std::max(focusIndex - 1, 0);
    case NavigationKey::Down:
        return std::min(focusIndex + 1, last);
    case NavigationKey::PageUp:
        return std::max(focusIndex - page, 0);
    case NavigationKey::PageDown:
        // The comparison keeps focusIndex + page from being computed when it would pass last; for
        // example last 20, focus 15, page 9: 15 > 11, so 20.
        return focusIndex > last - page ? last : focusIndex + page;
    case NavigationKey::Home:
        return 0;
    case NavigationKey::End:
        return last;
    }
    // Reached only for a key value outside the enum.
    return focusIndex;
}

}  // namespace s::gui::listbox2
