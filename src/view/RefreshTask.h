#pragma once

#include "changelog/ChangeLog.h"
#include "foundation/ITask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <optional>

namespace s::file::gui::dialogs::fileaccess {

class ChangeFilters;
class IChangeListView;
class IStatusLine;
class PendingChanges;

// The view's refresh task, run once on a worker thread for the whole life of the view: each
// cycle moves the pending records into the log (ChangeLog), shows what passes the filters,
// follows filter changes and applies clearing and the limit. Cycles run when something waits for
// them (the pending queue's arrival signal, a new limit) and the spacing allows
// (RefreshSchedule), and at once when a request comes: a new period, a clear, a filter change, a
// stop. The task refreshes the status line when it starts and with each cycle at periods other
// than real time; in between the status line refreshes itself (StatusLine, on the window's
// timer). So with nothing arriving the task does not wake at all.
//
// The log exists while run() runs; when it ends, every record goes back to its pool, which takes
// every row out of the list. Requests may come from any thread.
class RefreshTask final : public thread::ITask {
public:
    // Takes the pending queue's arrival signal, until it ends: make it before records can arrive.
    RefreshTask(PendingChanges& pending, ChangeFilters& filters, IChangeListView& list, IStatusLine& status);
    ~RefreshTask() override;
    RefreshTask(const RefreshTask&) = delete;
    RefreshTask& operator=(const RefreshTask&) = delete;

    void run() override;

    // A stop is seen before the next cycle.
    void requestStop();
    // Forgets a former stop request (before the task runs again).
    void clearStop();
    bool isRunning() const { return m_running; }

    // Milliseconds; 1 is real time. Ends the current wait.
    void setPeriod(int period);
    int getPeriod() const { return m_period; }
    // Takes effect at the next cycle, which it does not hasten (but asks for).
    void setLimit(int limit);
    int getLimit() const { return m_limit; }
    // The next cycle, which comes at once, gives back the log and what was pending.
    void requestClear();
    // Ends the current wait (the filters changed).
    void wake();

    // What the log did so far; safe from any thread.
    ChangeLog::Counts getCounts() const;
    // Called on the task's thread after every cycle, with the counts; set before run().
    void setCycleListener(std::function<void(const ChangeLog::Counts&)> listener) { m_cycled = std::move(listener); }
    // The cycles run so far; safe from any thread.
    std::uint64_t getCycleCount() const { return m_cycles; }
    // The times the task woke from its wait so far (for a cycle, a request or a stop); safe from
    // any thread.
    std::uint64_t getWakeCount() const { return m_wakes; }

private:
    // What ended a wait.
    struct Woken {
        bool stop = false;
        // A request that runs a cycle at once.
        bool request = false;
        // Records arrived, or the limit changed: a cycle when the spacing allows.
        bool waiting = false;
    };

    void cycle(ChangeLog& log);
    void arrived();
    // Until a signal or a request, or the deadline when there is one.
    Woken wait(std::optional<std::chrono::steady_clock::time_point> until, bool waiting);

    PendingChanges& m_pending;
    ChangeFilters& m_filters;
    IChangeListView& m_list;
    IStatusLine& m_status;

    std::atomic<int> m_period;
    std::atomic<int> m_limit;
    std::atomic<bool> m_clearRequested{false};
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<std::uint64_t> m_wakes{0};

    mutable std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_stop = false;
    bool m_wake = false;
    // Set by the arrival signal and by a new limit; taken by the wait.
    bool m_waiting = false;
    ChangeLog::Counts m_counts;
    std::function<void(const ChangeLog::Counts&)> m_cycled;
};

}  // namespace s::file::gui::dialogs::fileaccess
