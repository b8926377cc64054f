#pragma once

#include "gui/list/RowOperation.h"

// The list control's private messages, with the numbers its behaviour is written in. Each row
// operation carried to the list's thread goes as one of them: wParam the count of operations,
// lParam the first of them (a single operation under its own number, several under
// kRowOperations).
namespace s::gui::msg::list {

constexpr unsigned kRemoveRow = 5121;
constexpr unsigned kClear = 5122;
constexpr unsigned kSetCellValue = 5123;
constexpr unsigned kSortBy = 5124;
constexpr unsigned kSort = 5125;
constexpr unsigned kRemoveSelected = 5126;
constexpr unsigned kAppendRow = 5127;
constexpr unsigned kNextRow = 5129;
constexpr unsigned kPreviousRow = 5136;
constexpr unsigned kSetRedrawSuspended = 5137;
constexpr unsigned kRefreshColumn = 5138;
constexpr unsigned kInsertRow = 5139;
constexpr unsigned kRefreshCell = 5141;
constexpr unsigned kEnsureVisible = 5152;
constexpr unsigned kDeselectAll = 5153;
constexpr unsigned kSelectRow = 5154;
constexpr unsigned kRemoveAndRelease = 5155;
constexpr unsigned kClearAndRelease = 5156;
// Beyond the numbers of the behaviour: a row given back through its list, and a batch of row
// operations carried in one send.
constexpr unsigned kReleaseRow = 5158;
constexpr unsigned kRowOperations = 5159;
// Posted by the icon cache's worker: icons arrived, paint again.
constexpr unsigned kIconsArrived = 5160;
// A filter hides a row (it keeps its selection for when it comes back).
constexpr unsigned kHideRow = 5161;

// The message that carries one operation of this kind.
unsigned messageOf(gui::listbox2::RowOpKind kind);

}  // namespace s::gui::msg::list
