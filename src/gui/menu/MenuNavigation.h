#pragma once

#include <span>
#include <string>
#include <vector>

namespace s::gui::win {

class PopupMenu;

// What keyboard navigation needs to know of one row of an open menu.
struct MenuRow {
    std::string caption;
    bool selectable = false;  // enabled and not a separator
    bool hasSubmenu = false;
};

// The rows of a popup menu, one per entry, in position order.
std::vector<MenuRow> menuRows(const PopupMenu& menu);

// The next selectable row after current in the direction of step (+1 down, -1 up), wrapping at
// the ends; from -1, the first (or last) selectable row. -1 when no row is selectable.
int stepSelection(std::span<const MenuRow> rows, int current, int step);
// The first (or last) selectable row, -1 when none.
int firstSelectable(std::span<const MenuRow> rows);
int lastSelectable(std::span<const MenuRow> rows);

// The next selectable row after current, wrapping, whose caption starts with the letter (letters
// compared without case); -1 when none does. Pressing the letter again moves on to the next one.
int rowForLetter(std::span<const MenuRow> rows, int current, char32_t letter);

// What a key does in an open menu, as native menus have it: arrows move and open or close
// submenus (or move along the menu bar that opened the menu), Enter and Space choose, Escape
// closes one level, a letter jumps to the row that starts with it.
enum class MenuKeyAction {
    None,
    Select,            // make row the selected one
    OpenSubmenu,       // open the submenu of row (selecting its first row)
    Choose,            // choose the item of row: the menus close and its command is sent
    CloseLevel,        // close this menu, back to its parent (or close a top menu)
    PreviousBarEntry,  // close and open the menu bar's previous entry
    NextBarEntry,      // close and open the menu bar's next entry
};

struct MenuKeyOutcome {
    MenuKeyAction action = MenuKeyAction::None;
    int row = -1;
};

struct MenuLevel {
    bool isSubmenu = false;  // opened from another popup's row
    bool fromMenuBar = false;  // the chain was opened by a menu bar entry
};

// virtualKey is a VK_ code; letter the character the key gives (0 for none).
MenuKeyOutcome menuKeyAction(std::span<const MenuRow> rows, int current, int virtualKey, char32_t letter,
                             MenuLevel level);

}  // namespace s::gui::win
