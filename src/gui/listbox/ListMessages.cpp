/*
 * Maps each row-operation kind to the private list message that carries it when it is sent alone.
 * A batch of several operations goes under kRowOperations instead.
 */
#include "gui/listbox/ListMessages.h"

namespace s::gui::msg::list {

unsigned messageOf(gui::listbox2::RowOpKind kind)
{
    using K = gui::listbox2::RowOpKind;
    switch (kind) {
    // Suspending and resuming redraw share one message.
    case K::SuspendRedraw:
    case K::ResumeRedraw:
        return kSetRedrawSuspended;
    case K::Append:
        return kAppendRow;
    case K::Insert:
        return kInsertRow;
    case K::Remove:
        return kRemoveRow;
    case K::RemoveAndRelease:
        return kRemoveAndRelease;
    case K::Release:
        return kReleaseRow;
    case K::Hide:
    // Hiding one row and hiding rows share one message.
    case K::HideRows:
        return kHideRow;
    case K::Clear:
        return kClear;
    case K::ClearAndRelease:
        return kClearAndRelease;
    case K::RemoveSelected:
        return kRemoveSelected;
    case K::SetCellValue:
        return kSetCellValue;
    case K::RefreshCell:
        return kRefreshCell;
    case K::RefreshColumn:
        return kRefreshColumn;
    case K::Sort:
        return kSort;
    case K::SortBy:
        return kSortBy;
    case K::Select:
        return kSelectRow;
    case K::DeselectAll:
        return kDeselectAll;
    case K::EnsureVisible:
        return kEnsureVisible;
    }
    // A value that matches no listed kind falls back to the batch message.
    return kRowOperations;
}

}  // namespace s::gui::msg::list
