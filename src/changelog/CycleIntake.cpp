/*
 * Builds each cycle's batch of Change records. take first recycles every record of the previous
 * batch. It then swaps the pending queue into m_taken and settles those records into m_batch.
 */
#include "changelog/CycleIntake.h"

#include "changelog/Change.h"
#include "changelog/PendingChanges.h"

namespace s::file::gui::dialogs::fileaccess {

std::span<Change* const> CycleIntake::take(PendingChanges& pending, BatchCounts& counts)
{
    // Done first so that the records of the last cycle are recycled before m_batch is refilled.
    // The returned span is therefore valid only until the next take or release.
    release();
    pending.take(m_taken, counts);
    moveQueueToBatch(m_taken, pending.isPaused(), m_batch, counts);
    return m_batch;
}

void CycleIntake::release()
{
    for (Change* change : m_batch)
        change->recycle();
    m_batch.clear();
}

}  // namespace s::file::gui::dialogs::fileaccess
