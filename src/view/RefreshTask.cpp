#include "view/RefreshTask.h"

#include "changelog/ChangeFilters.h"
#include "changelog/PendingChanges.h"
#include "view/IStatusLine.h"
#include "view/RefreshWait.h"
#include "view/ViewSettings.h"

#include <chrono>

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
    m_running = true;
    {
        ChangeLog log(m_pending, m_filters, m_list);
        for (;;) {
            {
                std::lock_guard hold(m_lock);
                if (m_stop)
                    break;
            }
            cycle(log);
            wait();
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
    {
        std::lock_guard hold(m_lock);
        m_counts = log.getCounts();
    }
    if (m_cycled)
        m_cycled(log.getCounts());
    m_status.refreshStatus();
}

void RefreshTask::wait()
{
    const int milliseconds = cycleWaitMilliseconds(m_period, m_status.isIconizedToTray());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock hold(m_lock);
    m_woken.wait_until(hold, deadline, [this] {
        return m_stop || m_wake || m_clearRequested || m_filters.hasChanges();
    });
    m_wake = false;
}

}  // namespace s::file::gui::dialogs::fileaccess
