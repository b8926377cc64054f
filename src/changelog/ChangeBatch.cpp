/*
 * Moves newly collected change records from a queue into a batch, counting every record it gives
 * back in BatchCounts. keepInRun decides what happens to one record. moveQueueToBatch runs it over
 * a whole queue, with the run starting at the batch's old end, so records already in the batch are
 * never merged.
 */
#include "changelog/ChangeBatch.h"

#include "changelog/Change.h"

namespace s::file::gui::dialogs::fileaccess {

BatchCounts& BatchCounts::operator+=(const BatchCounts& other)
{
    merged += other.merged;
    directoryWrites += other.directoryWrites;
    discarded += other.discarded;
    dropped += other.dropped;
    taken += other.taken;
    return *this;
}

void keepInRun(std::vector<Change*>& kept, std::size_t first, Change* change, BatchCounts& counts)
{
    if (change->getKind() == ChangeKind::Written && change->isDirectory()) {
        change->recycle();
        ++counts.directoryWrites;
        return;
    }
    // Only the run's last kept record is compared. Example: A1, A2, B, A3 keeps A2, B, A3 (A2
    // replaces A1, merged becomes 1), because A3 is compared only with B.
    if (kept.size() > first) {
        Change*& previous = kept.back();
        if (previous->getKind() == change->getKind() && previous->getFullPath() == change->getFullPath()) {
            previous->recycle();
            // The slot now holds the newer record, so the later one of a run of identical notices
            // is what stays.
            previous = change;
            ++counts.merged;
            return;
        }
    }
    kept.push_back(change);
}

void moveQueueToBatch(std::vector<Change*>& queue, bool paused, std::vector<Change*>& batch, BatchCounts& counts)
{
    // While paused, nothing reaches the batch, and discarded grows by the queue's full size.
    if (paused) {
        for (Change* change : queue)
            change->recycle();
        counts.discarded += queue.size();
        queue.clear();
        return;
    }
    const std::size_t first = batch.size();
    batch.reserve(first + queue.size());
    for (Change* change : queue)
        keepInRun(batch, first, change, counts);
    queue.clear();
}

}  // namespace s::file::gui::dialogs::fileaccess
