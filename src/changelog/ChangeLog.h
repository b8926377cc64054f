#pragma once

#include "changelog/ChangeBatch.h"
#include "changelog/ChangeFilters.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

class Change;
class IChangeListView;
class PendingChanges;

// The bounded log of change records and the refresh cycle's steps that do not touch the window:
// it drains the pending queue into a batch, shows the visible records through the view, logs
// every one, clears on request, follows filter changes and keeps the log below its limit.
//
// runCycle and the readers of the log belong to one thread (the refresh task's); the limit, the
// clear request and pausing may be set from any thread.
class ChangeLog {
public:
    struct Counts {
        // Records that entered the log.
        std::uint64_t logged = 0;
        // Records shown when they entered the log.
        std::uint64_t shown = 0;
        BatchCounts batches;
        // After the last cycle: records in the log, and those of them in the list.
        std::size_t inLog = 0;
        std::size_t inList = 0;

        // Every record taken from the pending queue, kept or given back.
        std::uint64_t arrived() const
        {
            return logged + batches.merged + batches.directoryWrites + batches.discarded + batches.dropped;
        }
    };

    static constexpr int kDefaultLimit = 2000;

    // Takes the filters' snapshot, as the refresh task does when it starts.
    ChangeLog(PendingChanges& pending, ChangeFilters& filters, IChangeListView& view);
    // Gives back every record of the log, which takes every row out of the list.
    ~ChangeLog();
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    // After a cycle the log holds at most limit - 1 records. Takes effect at the next cycle.
    void setLimit(int limit) { m_limit = limit; }
    int getLimit() const { return m_limit; }
    // The next cycle gives back the whole log, its own batch included.
    void requestClear() { m_clearRequested = true; }
    bool isClearRequested() const { return m_clearRequested; }
    // While paused, records arriving are given back unlogged, and so is what was pending.
    void setPaused(bool paused);
    bool isPaused() const;

    // True when something asks for a cycle before the wait is over (a clear, a filter change).
    bool hasRequests() const;

    // One refresh cycle: queue to batch, show and log, clear, drive, kind and text filter
    // changes, limit, and the re-sort and redraw of the list when rows changed.
    void runCycle();

    std::size_t size() const { return m_log.size(); }
    // Oldest first.
    const Change& at(std::size_t index) const { return *m_log[index]; }
    const Counts& getCounts() const { return m_counts; }

private:
    // The list's redraw is held for the rest of the cycle: its row changes travel together.
    void holdRedraw();
    void giveBack(Change& change);
    // Both pass the row to the list with the step's others, at flushRows.
    void show(Change& change);
    void hide(Change& change);
    // The rows shown and hidden since the last flush go to the list, the hidden first. Before
    // any record is given back: its row must reach the list before its release does.
    void flushRows();
    void applyDriveChange(const std::vector<char>& driveEnabled);
    void applyKindChange(const KindFlags& kinds);
    void applyTextChange(TextFilter text);
    // Shows and hides every record of the log as the snapshot says.
    void applyVisibility();
    void giveBackAll();

    PendingChanges& m_pending;
    ChangeFilters& m_filters;
    IChangeListView& m_view;

    std::atomic<int> m_limit{kDefaultLimit};
    std::atomic<bool> m_clearRequested{false};

    std::deque<Change*> m_log;
    std::vector<Change*> m_batch;
    // Swapped with the pending queue under its lock, so the lock is held only for the swap.
    std::vector<Change*> m_taken;
    FilterSnapshot m_snapshot;
    Counts m_counts;
    // Records of the log whose rows are in the list.
    std::size_t m_inList = 0;
    // Records shown and hidden, waiting for flushRows (kept for their room).
    std::vector<Change*> m_adding;
    std::vector<Change*> m_hiding;
    // Per cycle: the list's redraw is held (rows were added or taken out), rows were added.
    bool m_held = false;
    bool m_rowsChanged = false;
};

}  // namespace s::file::gui::dialogs::fileaccess
