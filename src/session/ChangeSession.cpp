/*
 * Sets up, starts and stops the change pipeline, and answers for its exclusions and figures. The
 * constructor registers the program's own files, reads the stored rules and puts them in force
 * beside the run's. It also hooks the pending queue's arrival signal so that arrivals wake the
 * cycle thread. start starts the cycle thread before the watches and records one watch error per
 * root; stop ends the watches, then wakes and joins the thread. The flags m_stop, m_request,
 * m_clearRequested and m_waiting are shared with the cycle thread under m_lock and announced
 * through m_woken.
 */
#include "session/ChangeSession.h"

#include "access/ExclusionScope.h"
#include "changelog/IChangeSubscriber.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "session/ExclusionSettings.h"

#include <algorithm>

namespace s::file::session {

ChangeSession::ChangeSession(SessionSetup setup) : m_setup(std::move(setup))
{
    for (const std::string& file : m_setup.ownFiles)
        m_ownFiles.add(file);
    if (m_setup.settings != nullptr)
        m_stored = readExclusions(*m_setup.settings, m_setup.exclusionsPath);
    // Only here are rules that go unused told: setStoredExclusions passes false, so a rule hiding
    // a watched folder is said once per session.
    putExclusionsInForce(true);
    if (m_setup.notices != nullptr)
        m_lossNotices = std::make_unique<LossNotices>(m_setup.roots, m_setup.notices);
    // The callback holds this; the destructor clears it only after stop has joined the thread.
    m_pending.setArrivalSignal([this] { arrived(); });
}

ChangeSession::~ChangeSession()
{
    stop();
    m_pending.setArrivalSignal(nullptr);
}

void ChangeSession::subscribe(fa::IChangeSubscriber& subscriber)
{
    m_subscribers.push_back(&subscriber);
}

std::vector<fa::WatchOutcome> ChangeSession::start(bool watch)
{
    // While the cycle thread runs, a second start changes nothing and returns no outcomes.
    if (m_thread.joinable())
        return {};
    // Set before the thread starts; each cycle sets it again, as subscribers' limits may change.
    m_pending.setBound(queueBound());
    {
        std::lock_guard hold(m_lock);
        // Reset so that the stop of an earlier run does not end the new thread's first wait.
        m_stop = false;
    }
    m_running = true;
    m_thread = std::thread([this] { runCycles(); });
    std::vector<fa::WatchOutcome> outcomes;
    if (watch && !m_watcher) {
        m_watcher = std::make_unique<CDirectoryChangeWatcher>(true);
        outcomes = fa::watchRoots(*m_watcher, m_setup.roots, m_pending, m_ownFiles.empty() ? nullptr : &m_ownFiles,
                                  &m_exclusions);
        // Kept in root order, one per outcome; losses() pairs them with the roots by index.
        std::vector<int> errors;
        for (const fa::WatchOutcome& outcome : outcomes)
            errors.push_back(outcome.error);
        {
            std::lock_guard hold(m_lock);
            m_watchErrors = std::move(errors);
        }
        // Which folder is watched how, and why not better, and what is left out.
        if (m_setup.notices != nullptr) {
            fa::reportWatches(outcomes, m_setup.notices);
            fa::reportExclusions(m_exclusions.rules(), m_setup.notices);
        }
    }
    return outcomes;
}

void ChangeSession::stop()
{
    // No change comes in after this; the last cycle takes what came before.
    if (m_watcher)
        m_watcher->removeAllWatches();
    if (m_thread.joinable()) {
        {
            std::lock_guard hold(m_lock);
            // Set under m_lock before the notify, so the wait's predicate cannot miss it.
            m_stop = true;
        }
        m_woken.notify_all();
        m_thread.join();
    }
    // The exchange makes the losses get told once per run, even when the destructor calls stop
    // again.
    if (m_running.exchange(false))
        tellLosses();
}

void ChangeSession::setPeriod(int period)
{
    m_period = period;
    // Ends the current wait, so the new period applies without sitting out the old deadline.
    requestCycle();
}

void ChangeSession::requestCycle()
{
    {
        std::lock_guard hold(m_lock);
        m_request = true;
    }
    m_woken.notify_all();
}

void ChangeSession::clear()
{
    {
        std::lock_guard hold(m_lock);
        m_clearRequested = true;
        // m_request makes the cycle run at once, and that cycle takes m_clearRequested.
        m_request = true;
    }
    m_woken.notify_all();
}

void ChangeSession::setPaused(bool paused)
{
    m_pending.setPaused(paused);
}

void ChangeSession::holdReading(bool held)
{
    if (m_watcher)
        m_watcher->holdReading(held);
}

void ChangeSession::arrived()
{
    {
        std::lock_guard hold(m_lock);
        m_waiting = true;
    }
    m_woken.notify_all();
}

std::vector<fa::Exclusion> ChangeSession::storedExclusions() const
{
    std::lock_guard hold(m_storedLock);
    return m_stored;
}

void ChangeSession::setStoredExclusions(std::vector<fa::Exclusion> rules)
{
    {
        std::lock_guard hold(m_storedLock);
        m_stored = std::move(rules);
        if (m_setup.settings != nullptr)
            storeExclusions(*m_setup.settings, m_setup.exclusionsPath, m_stored);
    }
    // Called after the lock is released, because putExclusionsInForce takes m_storedLock again
    // through storedExclusions.
    putExclusionsInForce(false);
}

void ChangeSession::putExclusionsInForce(bool sayLeftOut)
{
    std::vector<fa::Exclusion> inForce;
    const std::vector<fa::Exclusion> stored = storedExclusions();
    // Stored rules go first, then the run's; addExclusion drops a repeat and anything past
    // kMaxExclusions, so a run rule equal to a stored one counts once.
    for (const std::vector<fa::Exclusion>* rules : {&stored, static_cast<const std::vector<fa::Exclusion>*>(&m_setup.runExclusions)}) {
        for (const fa::Exclusion& rule : *rules) {
            const std::string_view hidden = fa::watchedFolderHiddenBy(rule, m_setup.roots);
            if (hidden.empty())
                addExclusion(inForce, rule);
            else if (sayLeftOut && m_setup.notices != nullptr)
                std::fprintf(m_setup.notices, "ostrel: an exclusion is not used: %s\n",
                             fa::hiddenWatchedFolderText(rule, hidden).c_str());
        }
    }
    // Counts the rules that were added, not the rules that are stored.
    m_rulesInForce = inForce.size();
    m_exclusions.set(std::move(inForce));
}

void ChangeSession::tellLosses()
{
    if (!m_lossNotices)
        return;
    // One report at a time, since LossNotices compares each report with what it told last.
    std::lock_guard hold(m_noticesLock);
    m_lossNotices->report(losses());
}

fa::BatchCounts ChangeSession::getBatchCounts() const
{
    std::lock_guard hold(m_lock);
    return m_batchCounts;
}

std::vector<DriveLosses> ChangeSession::losses() const
{
    std::vector<DriveLosses> drives;
    std::vector<int> errors;
    {
        std::lock_guard hold(m_lock);
        errors = m_watchErrors;
    }
    // Without watches (before start, or after start(false)) the list is empty.
    if (!m_watcher)
        return drives;
    for (std::size_t i = 0; i < m_setup.roots.size() && i < errors.size(); ++i)
        drives.push_back(lossesOf(*m_watcher, m_setup.roots[i], errors[i]));
    return drives;
}

WatchLossCounts ChangeSession::getLossCounts() const
{
    return m_watcher ? m_watcher->getLossCounts() : WatchLossCounts{};
}

std::uint64_t ChangeSession::getLostCount() const
{
    return m_watcher ? m_watcher->getLostCount() : 0;
}

// Example: subscribers using 500 and 2000 records give 2000; one using 0 gives 0 at once; no
// subscribers also give 0, which means unbounded.
std::size_t ChangeSession::queueBound() const
{
    std::size_t bound = 0;
    for (const fa::IChangeSubscriber* subscriber : m_subscribers) {
        const std::size_t used = subscriber->recordsUsed();
        // One that uses every record leaves the queue unbounded.
        if (used == 0)
            return 0;
        bound = std::max(bound, used);
    }
    return bound;
}

std::uint64_t ChangeSession::floodRate() const
{
    std::uint64_t rate = 0;
    // The fastest rate any subscriber asks for; 0 when there are no subscribers.
    for (const fa::IChangeSubscriber* subscriber : m_subscribers)
        rate = std::max(rate, subscriber->floodRate());
    return rate;
}

}  // namespace s::file::session
