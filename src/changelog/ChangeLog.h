#pragma once

#include "changelog/ChangeFilters.h"
#include "changelog/IChangeSubscriber.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

class Change;
class IChangeListView;

// A front-end's log of the session's changes: bounded by its limit, shown through its view as its
// filters (drives, kinds, the filter box) say. Each cycle it shows the visible ones of the new
// records and logs them all; at the cycle's end it follows filter changes, keeps itself below its
// limit and has the list sorted once. The window's list and the console's printer each take one.
//
// Its subscriber calls and readers belong to the session's cycle thread; the limit may be set from
// any thread (it takes effect at the next cycle, which the setter asks the session for).
class ChangeLog final : public IChangeSubscriber {
public:
    struct Counts {
        // Records that entered the log.
        std::uint64_t logged = 0;
        // Records shown when they entered the log.
        std::uint64_t shown = 0;
        // Records of a cycle older than the newest the log can keep, never logged.
        std::uint64_t dropped = 0;
        // After the last cycle: records in the log, and those of them in the list.
        std::size_t inLog = 0;
        std::size_t inList = 0;
    };

    static constexpr int kDefaultLimit = 2000;

    // Takes the filters' snapshot.
    ChangeLog(ChangeFilters& filters, IChangeListView& view);
    // Lets go of every record of the log, which takes every row out of the list.
    ~ChangeLog();
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    // After a cycle the log holds at most limit - 1 records.
    void setLimit(int limit) { m_limit = limit; }
    int getLimit() const { return m_limit; }
    // Every record of every cycle is logged and shown as it comes, whatever the limit: for a
    // front-end that prints each change (it uses every record, and no cycle rate floods it).
    void setTakesEveryRecord(bool every) { m_takesEvery = every; }
    // Called at the end of every cycle with the counts.
    void setCycleListener(std::function<void(const Counts&)> listener) { m_cycled = std::move(listener); }

    std::size_t recordsUsed() const override;
    std::uint64_t floodRate() const override;
    void takeChanges(std::span<Change* const> changes) override;
    // Clear, drive, kind and text filter changes, the limit, and the re-sort and redraw of the list
    // when rows changed.
    void cycleEnded() override;
    void cleared() override;
    void sessionEnded() override;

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
    // any record is let go: its row must reach the list before its release does.
    void flushRows();
    void applyDriveChange(const std::vector<char>& driveEnabled);
    void applyKindChange(const KindFlags& kinds);
    void applyTextChange(TextFilter text);
    // Shows and hides every record of the log as the snapshot says.
    void applyVisibility();
    void giveBackAll();
    // The end of a cycle's row changes: sorted when rows came, the redraw let go.
    void endRowChanges();

    ChangeFilters& m_filters;
    IChangeListView& m_view;

    std::atomic<int> m_limit{kDefaultLimit};
    std::atomic<bool> m_takesEvery{false};

    std::deque<Change*> m_log;
    FilterSnapshot m_snapshot;
    Counts m_counts;
    std::function<void(const Counts&)> m_cycled;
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
