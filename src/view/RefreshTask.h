#pragma once

#include "changelog/ChangeLog.h"
#include "foundation/ITask.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace s::file::gui::dialogs::fileaccess {

class ChangeFilters;
class IChangeListView;
class IStatusLine;
class PendingChanges;

// The view's refresh task, run once on a worker thread for the whole life of the view: each
// cycle moves the pending records into the log (ChangeLog), shows what passes the filters,
// follows filter changes, applies clearing and the limit, and refreshes the status line; then it
// waits for the period (cycleWaitMilliseconds). The wait ends early, at once, when a request
// comes: a new period, a clear, a filter change, a stop.
//
// The log exists while run() runs; when it ends, every record goes back to its pool, which takes
// every row out of the list. Requests may come from any thread.
class RefreshTask final : public thread::ITask {
public:
    RefreshTask(PendingChanges& pending, ChangeFilters& filters, IChangeListView& list, IStatusLine& status);

    void run() override;

    // A stop is seen before the next cycle.
    void requestStop();
    // Forgets a former stop request (before the task runs again).
    void clearStop();
    bool isRunning() const { return m_running; }

    // Milliseconds; 1 is real time. Ends the current wait.
    void setPeriod(int period);
    int getPeriod() const { return m_period; }
    // Takes effect at the next cycle, which it does not hasten.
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

private:
    void cycle(ChangeLog& log);
    void wait();

    PendingChanges& m_pending;
    ChangeFilters& m_filters;
    IChangeListView& m_list;
    IStatusLine& m_status;

    std::atomic<int> m_period;
    std::atomic<int> m_limit;
    std::atomic<bool> m_clearRequested{false};
    std::atomic<bool> m_running{false};

    mutable std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_stop = false;
    bool m_wake = false;
    ChangeLog::Counts m_counts;
    std::function<void(const ChangeLog::Counts&)> m_cycled;
};

}  // namespace s::file::gui::dialogs::fileaccess
