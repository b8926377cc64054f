// The session's cycle thread: when cycles run, and what one does.
#include "changelog/CycleIntake.h"
#include "changelog/IChangeSubscriber.h"
#include "changelog/RefreshSchedule.h"
#include "session/ChangeSession.h"

#include <utility>

namespace s::file::session {

void ChangeSession::runCycles()
{
    using fa::RefreshSchedule;
    const Clock::time_point start = Clock::now();
    cycle();
    RefreshSchedule schedule(start);
    schedule.cycleRan(start, Clock::now());
    // Every record taken from the queue counts towards a flood, kept or given back.
    const auto arrivedSoFar = [this] { return getBatchCounts().arrived(); };
    std::uint64_t arrivedBefore = arrivedSoFar();
    for (bool waiting = false;;) {
        // Armed only while the queue is empty: records queued already need no signal.
        waiting = !m_pending.armArrivalSignal() || waiting;
        const int period = m_period;
        const bool inTray = m_inTray;
        schedule.setFloodRate(floodRate());
        // With nothing waiting for a cycle there is no deadline: only a signal or a request ends
        // the wait.
        const Woken woken = wait(waiting ? std::optional(schedule.nextCycle(period, inTray)) : std::nullopt, waiting);
        if (woken.stop)
            break;
        waiting = waiting || woken.waiting;
        const Clock::time_point now = Clock::now();
        if (woken.request || (waiting && now >= schedule.nextCycle(period, inTray))) {
            cycle();
            const std::uint64_t arrived = arrivedSoFar();
            schedule.cycleRan(now, Clock::now(), arrived - arrivedBefore);
            arrivedBefore = arrived;
            waiting = false;
        }
    }
    // What the watches delivered before they ended.
    cycle();
    for (fa::IChangeSubscriber* subscriber : m_subscribers)
        subscriber->sessionEnded();
}

void ChangeSession::cycle()
{
    // A subscriber's limit may have changed since the last cycle.
    m_pending.setBound(queueBound());
    bool clearing = false;
    {
        std::lock_guard hold(m_lock);
        clearing = std::exchange(m_clearRequested, false);
    }
    fa::BatchCounts counts;
    fa::CycleIntake intake;
    const std::span<fa::Change* const> batch = intake.take(m_pending, counts);
    counts.taken += batch.size();
    {
        std::lock_guard hold(m_lock);
        m_batchCounts += counts;
    }
    for (fa::IChangeSubscriber* subscriber : m_subscribers)
        subscriber->takeChanges(batch);
    intake.release();
    if (clearing) {
        for (fa::IChangeSubscriber* subscriber : m_subscribers)
            subscriber->cleared();
    }
    for (fa::IChangeSubscriber* subscriber : m_subscribers)
        subscriber->cycleEnded();
    ++m_cycles;
}

ChangeSession::Woken ChangeSession::wait(std::optional<Clock::time_point> until, bool waiting)
{
    std::unique_lock hold(m_lock);
    // Records waiting already need no signal to end the wait: their cycle's time does.
    const auto ends = [&] { return m_stop || m_request || (m_waiting && !waiting); };
    if (until)
        m_woken.wait_until(hold, *until, ends);
    else
        m_woken.wait(hold, ends);
    ++m_wakes;
    Woken woken;
    woken.stop = m_stop;
    woken.request = m_request;
    woken.waiting = m_waiting;
    m_request = false;
    m_waiting = false;
    return woken;
}

}  // namespace s::file::session
