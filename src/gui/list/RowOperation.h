#pragma once

#include "gui/list/CellValue.h"
#include "gui/list/Record.h"
#include "gui/list/Selection.h"

#include <cstdint>
#include <span>

namespace s::gui::listbox2 {

class List;

// An operation that changes a list's rows or their display, as the list control carries it to
// the list's thread.
enum class RowOpKind : std::uint8_t {
    SuspendRedraw,
    ResumeRedraw,
    Append,            // row
    Insert,            // row at index
    Remove,            // row handle
    RemoveAndRelease,  // row handle; the row goes back to its pool when the handle is valid
    Release,           // row handle; the row leaves the list if there, and goes back in any case
    Hide,              // row (its maker's, no serial asked); it leaves the list, keeping its selection
    HideRows,          // index rows, each as Hide, from the address in value (the queue's copy)
    Clear,
    ClearAndRelease,
    RemoveSelected,
    SetCellValue,  // row handle, column in index, value
    RefreshCell,   // row handle, column in index
    RefreshColumn, // column in index
    Sort,
    SortBy,  // column in index
    Select,  // row handle
    DeselectAll,
    EnsureVisible,  // row handle
};

struct RowOp {
    RowOpKind kind = RowOpKind::Sort;
    std::int32_t index = 0;
    Record* row = nullptr;
    std::int64_t serial = 0;
    CellValue value;

    static RowOp of(RowOpKind kind, std::int32_t index = 0)
    {
        RowOp op;
        op.kind = kind;
        op.index = index;
        return op;
    }
    static RowOp withRow(RowOpKind kind, Record& row, std::int64_t serial, std::int32_t index = 0)
    {
        RowOp op = of(kind, index);
        op.row = &row;
        op.serial = serial;
        return op;
    }
};

// What the list control does beside changing the model while operations are applied.
class IRowOpHost : public ISelectionObserver {
public:
    virtual void setRedrawSuspendedNow(bool suspended) = 0;
    // The row's look changed (a cell's value or text); column -1 for the whole row.
    virtual void rowChanged(Record& row, int column) = 0;
    virtual void columnChanged(int column) = 0;
    virtual void ensureVisibleNow(Record& row) = 0;
    // The rows were sorted (event 26).
    virtual void sorted() = 0;

protected:
    ~IRowOpHost() = default;
};

// The rows of a HideRows operation.
std::span<Record* const> hiddenRowsOf(const RowOp& op);

// Applies the operations in order on the list's thread. A run of consecutive removals (Remove,
// RemoveAndRelease, Release, Hide, HideRows) takes its rows out with one renumbering pass, so removing half of a
// long list costs one pass, not one per row. Returns whether the set or order of rows changed.
bool applyRowOps(List& list, std::span<const RowOp> ops, IRowOpHost& host);

}  // namespace s::gui::listbox2
