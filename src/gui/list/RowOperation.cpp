/*
 * Applies a batch of row operations to a list on its thread. applyRowOps walks the operations in
 * order. When it meets a removal kind it hands the whole consecutive run to applyRemovals, which
 * detaches each row, closes every gap with one compactRemoved call, and only then gives released
 * rows back to their pool. Other kinds change the model directly and tell the host what to
 * repaint, select or show.
 */
#include "gui/list/RowOperation.h"

#include "gui/list/List.h"

#include <algorithm>
#include <vector>

namespace s::gui::listbox2 {

namespace {

constexpr std::size_t kRowsAhead = 8;

// applyRowOps sends these kinds to applyRemovals before its switch, so the switch's cases for them
// do nothing.
bool isRemoval(RowOpKind kind)
{
    return kind == RowOpKind::Remove || kind == RowOpKind::RemoveAndRelease || kind == RowOpKind::Release ||
           kind == RowOpKind::Hide || kind == RowOpKind::HideRows;
}

void hideAll(List& list, std::span<Record* const> rows)
{
    // A filter hides thousands of rows spread over the heap: each is asked for a few rows ahead,
    // so the run does not wait for memory row by row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kRowsAhead < rows.size())
            __builtin_prefetch(rows[i + kRowsAhead]);
        list.detachHidden(rows[i]);
    }
}

// Applies ops[at...] while they are removals; returns the index after the run.
std::size_t applyRemovals(List& list, std::span<const RowOp> ops, std::size_t at, IRowOpHost& host)
{
    // Rows to give back wait here until compactRemoved has closed the gaps and updated the
    // selection.
    std::vector<Record*> released;
    std::size_t end = at;
    for (; end < ops.size() && isRemoval(ops[end].kind); ++end) {
        // Rows of a long run are asked for a few ahead, as in hideAll.
        if (end + kRowsAhead < ops.size())
            __builtin_prefetch(ops[end + kRowsAhead].row);
        const RowOp& op = ops[end];
        if (op.kind == RowOpKind::HideRows) {
            hideAll(list, hiddenRowsOf(op));
            // Hidden rows stay their caller's, so none of them is given back.
            continue;
        }
        // Hide asks no serial; the other kinds must name a valid handle to be detached.
        const bool removed =
            op.kind == RowOpKind::Hide ? list.detachHidden(op.row) : list.detachForRemoval(op.row, op.serial);
        // A row given back goes back even when it had already left the list.
        if (op.kind == RowOpKind::Release || (op.kind == RowOpKind::RemoveAndRelease && removed))
            released.push_back(op.row);
    }
    // One renumbering pass for the whole run, made even when no row left.
    list.compactRemoved(&host);
    for (Record* row : released)
        thread::giveBack(row);
    return end;
}

SubRecord* cellOf(const List& list, const RowOp& op)
{
    // A stale or foreign handle, or a column past the row's cells, gives null; a negative column
    // casts to a huge index and gives null too.
    return list.contains(op.row, op.serial) ? op.row->getCell(static_cast<std::size_t>(op.index)) : nullptr;
}

}  // namespace

std::span<Record* const> hiddenRowsOf(const RowOp& op)
{
    // index holds the row count, so a negative count gives an empty span; value holds the address
    // the queue stored.
    return {op.value.pointer<Record* const>(), static_cast<std::size_t>(std::max(op.index, 0))};
}

bool applyRowOps(List& list, std::span<const RowOp> ops, IRowOpHost& host)
{
    bool changed = false;
    for (std::size_t i = 0; i < ops.size();) {
        const RowOp& op = ops[i];
        if (isRemoval(op.kind)) {
            const int before = list.getRowCount();
            i = applyRemovals(list, ops, i, host);
            // A run of only stale or foreign handles leaves the count as it was and reports no
            // change.
            changed = changed || list.getRowCount() != before;
            continue;
        }
        switch (op.kind) {
        case RowOpKind::SuspendRedraw:
        case RowOpKind::ResumeRedraw:
            host.setRedrawSuspendedNow(op.kind == RowOpKind::SuspendRedraw);
            break;
        case RowOpKind::Append:
            // The call comes first so it runs even when changed is already true.
            changed = list.append(*op.row, &host) || changed;
            break;
        case RowOpKind::Insert:
            changed = list.insert(op.index, *op.row, &host) || changed;
            break;
        case RowOpKind::Clear:
        case RowOpKind::ClearAndRelease: {
            std::vector<Record*> rows;
            if (op.kind == RowOpKind::ClearAndRelease)
                rows = list.rows();
            changed = changed || list.getRowCount() > 0;
            list.clear(&host);
            // Last first, as they were taken out.
            for (auto row = rows.rbegin(); row != rows.rend(); ++row)
                thread::giveBack(*row);
            break;
        }
        case RowOpKind::RemoveSelected: {
            // The handles are copied first, as removeAll updates the selection while it takes rows
            // out.
            std::vector<RowHandle> selected;
            for (std::size_t s = 0; s < list.selection().count(); ++s)
                selected.push_back(list.selection().at(s));
            changed = list.removeAll(selected, &host) > 0 || changed;
            break;
        }
        case RowOpKind::SetCellValue:
        case RowOpKind::RefreshCell:
            // Texts are made afresh whenever shown, so a refresh is a repaint.
            if (SubRecord* cell = cellOf(list, op)) {
                if (op.kind == RowOpKind::SetCellValue) {
                    cell->setValue(op.value);
                    // The row may be out of order now; nothing is sorted until a Sort operation.
                    list.valueChanged(*op.row);
                }
                host.rowChanged(*op.row, op.index);
            }
            break;
        case RowOpKind::RefreshColumn:
            // A column out of range is passed over.
            if (op.index >= 0 && op.index < list.getColumnCount())
                host.columnChanged(op.index);
            break;
        case RowOpKind::Sort:
            list.sort();
            // Reported as a change even when the order stayed the same.
            changed = true;
            host.sorted();
            break;
        case RowOpKind::SortBy:
            // Only the sort keys change; the rows keep their order, so no change is reported.
            list.sortBy(op.index);
            break;
        case RowOpKind::Select:
            if (list.contains(op.row, op.serial))
                list.selection().select(*op.row, &host);
            break;
        case RowOpKind::DeselectAll:
            list.selection().deselectAll(&host);
            break;
        case RowOpKind::EnsureVisible:
            if (list.contains(op.row, op.serial))
                host.ensureVisibleNow(*op.row);
            break;
        case RowOpKind::Remove:
        case RowOpKind::RemoveAndRelease:
        case RowOpKind::Release:
        case RowOpKind::Hide:
        case RowOpKind::HideRows:
            break;
        }
        // Only this path steps by one; a removal run sets i past its end itself.
        ++i;
    }
    return changed;
}

}  // namespace s::gui::listbox2
