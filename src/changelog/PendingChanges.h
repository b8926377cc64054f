#pragma once

#include "changelog/ChangeBatch.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// The records made since the last refresh cycle, in arrival order. The access handlers append
// and the refresh cycle takes them; the queue can only be reached with its lock held.
//
// Appended records are settled as the cycle's batch would take them (directory writes given
// back, a run of identical notices kept as its newest record), so the queue holds only what can
// enter the log. While collecting is paused nothing is queued. A bound, when set, keeps only the
// newest records: a log of limit L keeps the newest L - 1 of a cycle anyway, so a queue bound to
// L loses nothing the log would have kept, however long the period and however busy the disks.
//
// The queue tells its reader when records arrive, so that the reader can sleep while nothing
// does: armed once, the arrival signal is given at the first record queued after that, on the
// appending thread, and then stays quiet until it is armed again. A burst costs one signal per
// arming, not one per record.
class PendingChanges {
public:
    PendingChanges() = default;
    // Gives back whatever is still queued.
    ~PendingChanges();
    PendingChanges(const PendingChanges&) = delete;
    PendingChanges& operator=(const PendingChanges&) = delete;

    // Runs function(queue) with the lock held and returns what it returns.
    template <class Function>
    decltype(auto) withLocked(Function&& function)
    {
        std::lock_guard hold(m_lock);
        return std::forward<Function>(function)(m_queue);
    }

    // The records make(queue) appends (count of them), made and queued under the lock; up to
    // kMostPerAppend of them are settled. While paused make is not called and the count is
    // counted as discarded.
    static constexpr std::size_t kMostPerAppend = 2;
    template <class Make>
    void append(std::size_t count, Make&& make)
    {
        std::unique_lock hold(m_lock);
        if (m_paused) {
            m_counts.discarded += count;
            return;
        }
        const std::size_t before = m_queue.size();
        std::forward<Make>(make)(m_queue);
        settle(before);
        if (!m_armed || m_queue.empty())
            return;
        m_armed = false;
        // Told without the lock, so that the reader may take the queue from inside the signal.
        hold.unlock();
        m_arrival();
    }

    // Swaps the queue with taken (which must be empty) and adds what settling and the bound gave
    // back since the last take to counts.
    void take(std::vector<Change*>& taken, BatchCounts& counts);

    // Gives back what is queued and forgets the counts, the bound and pausing.
    void clear();

    // Pausing gives back what is queued (counted as discarded); while paused nothing is queued.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // At most this many records are taken by a cycle (0: no bound); beyond it the oldest go,
    // counted as dropped. Between cycles the queue is trimmed back to the bound whenever it
    // reaches twice it, so that each record is moved once on average. The two halves of a rename
    // go together.
    void setBound(std::size_t bound);

    // The function the arrival signal calls (on the appending thread, without the queue's lock);
    // set it before records can arrive and keep it while they can. It must not wait for long:
    // the capture waits for it.
    void setArrivalSignal(std::function<void()> signal);
    // Asks for the signal at the next record queued. False, and nothing armed, when records are
    // queued already: the reader has no need to wait for them. Clearing disarms.
    bool armArrivalSignal();

private:
    void settle(std::size_t from);
    void trimTo(std::size_t keep);

    std::mutex m_lock;
    std::vector<Change*> m_queue;
    std::atomic<bool> m_paused{false};
    std::size_t m_bound = 0;
    BatchCounts m_counts;
    std::function<void()> m_arrival;
    bool m_armed = false;
};

}  // namespace s::file::gui::dialogs::fileaccess
