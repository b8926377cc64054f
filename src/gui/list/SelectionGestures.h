#pragma once

#include "gui/list/Selection.h"

namespace s::gui::listbox2 {

class List;

// The modifier keys held with a click or a key.
struct Modifiers {
    bool control = false;
    bool shift = false;
};

enum class NavigationKey { Up, Down, PageUp, PageDown, Home, End };

// How the selection follows clicks and keys, as users of file managers expect. With multiSelect
// off every gesture selects one row. Each reports its selection events; rows lose the selected
// state (last selected first) before others gain it.

// A click on the row at index (a left press; a right press on an unselected row): alone it
// selects only that row and makes it the focus and the anchor; with Control it toggles the row
// (focus and anchor move there); with Shift it selects the rows from the anchor to it and no
// others, with Control and Shift it adds them. The anchor stays for Shift.
void clickRow(List& list, int index, Modifiers modifiers, bool multiSelect, ISelectionObserver* observer);

// The keyboard moved the focus to index: as a click, except that Control alone moves only the
// focus.
void moveFocusTo(List& list, int index, Modifiers modifiers, bool multiSelect, ISelectionObserver* observer);

// Control+Space: toggles the focus row.
void toggleFocusRow(List& list, bool multiSelect, ISelectionObserver* observer);

// Control+A: every row not yet selected is selected, in display order.
void selectAll(List& list, bool multiSelect, ISelectionObserver* observer);

// The row index a navigation key leads to from the focus row (-1 for none): one row up or down,
// a page of pageRows rows (less one, so a row of the old page stays in sight), the first or the
// last row. -1 when the list is empty.
int navigationTarget(int focusIndex, int rowCount, NavigationKey key, int pageRows);

}  // namespace s::gui::listbox2
