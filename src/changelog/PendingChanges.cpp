/*
 * Implements the locked pending queue: appended records are settled, the queue is trimmed to its
 * bound, take swaps out the whole queue, and clear or pause drop everything. Each record removed
 * is recycled and counted. Public methods take m_lock themselves; settle and trimTo expect their
 * caller to hold it.
 */
#include "changelog/PendingChanges.h"

#include "changelog/Change.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

PendingChanges::~PendingChanges()
{
    clear();
}

void PendingChanges::clear()
{
    std::lock_guard hold(m_lock);
    for (Change* change : m_queue)
        change->recycle();
    m_queue.clear();
    m_counts = {};
    m_bound = 0;
    m_paused = false;
    m_armed = false;
}

void PendingChanges::settle(std::size_t from)
{
    // The records the latest make call appended, which sit after from.
    const std::size_t count = m_queue.size() - from;
    std::array<Change*, kMostPerAppend> added{};
    // Only when at most kMostPerAppend records were appended are they passed one by one through
    // keepInRun; a larger append stays as queued.
    if (count <= added.size()) {
        std::copy_n(m_queue.begin() + static_cast<std::ptrdiff_t>(from), count, added.begin());
        m_queue.resize(from);
        for (std::size_t i = 0; i < count; ++i)
            keepInRun(m_queue, 0, added[i], m_counts);
    }
    // Trimmed in steps, so that each record is moved once on average.
    if (m_bound > 0 && m_queue.size() >= 2 * m_bound)
        trimTo(m_bound);
}

void PendingChanges::trimTo(std::size_t keep)
{
    if (m_queue.size() <= keep)
        return;
    std::size_t drop = m_queue.size() - keep;
    // Never the first half of a rename without the second.
    if (m_queue[drop]->getKind() == ChangeKind::RenamedTo && m_queue[drop - 1]->getKind() == ChangeKind::RenamedFrom)
        ++drop;
    for (std::size_t i = 0; i < drop; ++i)
        m_queue[i]->recycle();
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(drop));
    // Counted as dropped, including the extra rename half.
    m_counts.dropped += drop;
}

void PendingChanges::take(std::vector<Change*>& taken, BatchCounts& counts)
{
    std::lock_guard hold(m_lock);
    if (m_bound > 0)
        trimTo(m_bound);
    // The swap hands over the whole queue at once; taken, which must be empty, becomes the new
    // empty queue.
    taken.swap(m_queue);
    counts += m_counts;
    m_counts = {};
}

void PendingChanges::setPaused(bool paused)
{
    std::lock_guard hold(m_lock);
    m_paused = paused;
    if (!paused)
        return;
    for (Change* change : m_queue)
        change->recycle();
    // Records removed by pausing count as discarded, not dropped.
    m_counts.discarded += m_queue.size();
    m_queue.clear();
}

void PendingChanges::setBound(std::size_t bound)
{
    std::lock_guard hold(m_lock);
    m_bound = bound;
}

void PendingChanges::setArrivalSignal(std::function<void()> signal)
{
    std::lock_guard hold(m_lock);
    m_arrival = std::move(signal);
    // A new signal starts disarmed, so an arming made for the old function does not fire the new
    // one.
    m_armed = false;
}

bool PendingChanges::armArrivalSignal()
{
    std::lock_guard hold(m_lock);
    if (!m_queue.empty())
        return false;
    // Armed only when a signal function is set; true either way, since the queue is empty.
    m_armed = static_cast<bool>(m_arrival);
    return true;
}

}  // namespace s::file::gui::dialogs::fileaccess
