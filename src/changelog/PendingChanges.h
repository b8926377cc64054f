#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// The records made since the last refresh cycle, in arrival order. The access handlers append
// and the refresh cycle takes them; the queue can only be reached with its lock held.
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

private:
    std::mutex m_lock;
    std::vector<Change*> m_queue;
};

}  // namespace s::file::gui::dialogs::fileaccess
