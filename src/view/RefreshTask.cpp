#include "view/RefreshTask.h"

#include "changelog/ChangeFilters.h"
#include "changelog/PendingChanges.h"
#include "changelog/RefreshSchedule.h"
#include "view/IStatusLine.h"
#include "view/ViewSettings.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace s::file::gui::dialogs::fileaccess {

RefreshTask::RefreshTask(PendingChanges& pending, ChangeFilters& filters, IChangeListView& list, IStatusLine& status)
    : m_pending(pending),
      m_filters(filters),
      m_list(list),
      m_status(status),
      m_period(kDefaultRefreshPeriod),
      m_limit(kDefaultLogLimit)
{
    m_pending.setBound(kDefaultLogLimit);
    m_pending.setArrivalSignal([this] { arrived(); });
}

RefreshTask::~RefreshTask()
{
    m_pending.setArrivalSignal(nullptr);
}

void RefreshTask::requestStop()
{
    {
        std::lock_guard hold(m_lock);
        m_stop = true;
    }
    m_woken.notify_all();
}

void RefreshTask::clearStop()
{
    std::lock_guard hold(m_lock);
    m_stop = false;
}

void RefreshTask::setPeriod(int period)
{
    m_period = period;
    wake();
}

void RefreshTask::setLimit(int limit)
{
    m_limit = limit;
    // Only the newest limit - 1 records can survive a cycle, so no more need wait for it.
    m_pending.setBound(static_cast<std::size_t>(limit > 0 ? limit : 0));
    // A lower limit trims the list at the next cycle, which must come even when nothing arrives.
    arrived();
}

void RefreshTask::arrived()
{
    {
        std::lock_guard hold(m_lock);
        m_waiting = true;
    }
    m_woken.notify_all();
}

void RefreshTask::requestClear()
{
    m_clearRequested = true;
    wake();
}

void RefreshTask::wake()
{
    {
        std::lock_guard hold(m_lock);
        m_wake = true;
    }
    m_woken.notify_all();
}

ChangeLog::Counts RefreshTask::getCounts() const
{
    std::lock_guard hold(m_lock);
    return m_counts;
}

void RefreshTask::run()
{
    using Clock = RefreshSchedule::Clock;
    m_running = true;
    {
        ChangeLog log(m_pending, m_filters, m_list);
        const Clock::time_point start = Clock::now();
        cycle(log);
        RefreshSchedule schedule(start);
        schedule.cycleRan(start, Clock::now());
        std::uint64_t arrivedBefore = log.getCounts().arrived();
        // The first figures; from then on the status line refreshes itself between cycles.
        m_status.refreshStatus();
        for (bool waiting = false;;) {
            // Armed only while the queue is empty: records queued already need no signal.
            waiting = !m_pending.armArrivalSignal() || waiting;
            const int period = m_period;
            const bool inTray = m_status.isIconizedToTray();
            // The pending queue keeps the limit's worth: what comes faster floods the log.
            schedule.setFloodRate(std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(m_limit.load(), 0)),
                                                          RefreshSchedule::kLeastFloodRate));
            // With nothing waiting for a cycle there is no deadline: only a signal or a request
            // ends the wait.
            const Woken woken = wait(waiting ? std::optional(schedule.nextCycle(period, inTray)) : std::nullopt, waiting);
            if (woken.stop)
                break;
            waiting = waiting || woken.waiting;
            const Clock::time_point now = Clock::now();
            if (woken.request || (waiting && now >= schedule.nextCycle(period, inTray))) {
                cycle(log);
                const std::uint64_t arrived = log.getCounts().arrived();
                schedule.cycleRan(now, Clock::now(), arrived - arrivedBefore);
                arrivedBefore = arrived;
                waiting = false;
                if (RefreshSchedule::cycleRefreshesStatus(period))
                    m_status.refreshStatus();
            }
        }
        std::lock_guard hold(m_lock);
        m_counts = log.getCounts();
    }
    m_running = false;
}

void RefreshTask::cycle(ChangeLog& log)
{
    log.setLimit(m_limit);
    if (m_clearRequested.exchange(false))
        log.requestClear();
    log.runCycle();
    ++m_cycles;
    {
        std::lock_guard hold(m_lock);
        m_counts = log.getCounts();
    }
    if (m_cycled)
        m_cycled(log.getCounts());
}

RefreshTask::Woken RefreshTask::wait(std::optional<std::chrono::steady_clock::time_point> until, bool waiting)
{
    std::unique_lock hold(m_lock);
    // Records waiting already need no signal to end the wait: their cycle's time does.
    const auto ends = [&] {
        return m_stop || m_wake || m_clearRequested || m_filters.hasChanges() || (m_waiting && !waiting);
    };
    if (until)
        m_woken.wait_until(hold, *until, ends);
    else
        m_woken.wait(hold, ends);
    ++m_wakes;
    Woken woken;
    woken.stop = m_stop;
    woken.request = m_wake || m_clearRequested || m_filters.hasChanges();
    woken.waiting = m_waiting;
    m_wake = false;
    m_waiting = false;
    return woken;
}

}  // namespace s::file::gui::dialogs::fileaccess
