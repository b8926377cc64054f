#pragma once

#include "changelog/ChangeBatch.h"

#include <span>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

class Change;
class PendingChanges;

// The first step of every refresh cycle: the pending queue's records as one batch, settled by the
// batch's rules (moveQueueToBatch: given back unlooked-at while paused, directory writes dropped, a
// run of identical notices kept as its newest), for the subscribers to take; then the batch's hold
// on them is let go, and the records nobody retained go back to their pool.
class CycleIntake {
public:
    CycleIntake() = default;
    ~CycleIntake() { release(); }
    CycleIntake(const CycleIntake&) = delete;
    CycleIntake& operator=(const CycleIntake&) = delete;

    // Takes what is pending (the queue's lock is held for a swap) and adds what settling gave back
    // to counts. The batch lasts until release.
    std::span<Change* const> take(PendingChanges& pending, BatchCounts& counts);
    void release();

private:
    // Swapped with the pending queue, so that the lock is held for the swap alone.
    std::vector<Change*> m_taken;
    std::vector<Change*> m_batch;
};

}  // namespace s::file::gui::dialogs::fileaccess
