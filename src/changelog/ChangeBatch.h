#pragma once

#include <cstdint>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// What moving queues into batches has given back instead of keeping.
struct BatchCounts {
    // Records replaced by a newer identical one.
    std::uint64_t merged = 0;
    // Written records of directories, which are never logged.
    std::uint64_t directoryWrites = 0;
    // Records that arrived while collecting was paused.
    std::uint64_t discarded = 0;
    // The oldest records of a queue that outgrew its bound.
    std::uint64_t dropped = 0;
    // Records a cycle handed on (counted by whoever hands them on).
    std::uint64_t taken = 0;

    BatchCounts& operator+=(const BatchCounts& other);
    // Every record taken from the pending queue, handed on or given back.
    std::uint64_t arrived() const { return taken + merged + directoryWrites + discarded + dropped; }
};

// Appends change to a run of records that begins at first in kept, by the rules below: a written
// record of a directory is given back, and a record with the kind and the full path (compared
// exactly) of the run's last record takes that record's place, which is given back.
void keepInRun(std::vector<Change*>& kept, std::size_t first, Change* change, BatchCounts& counts);

// Moves the records of queue, in order, to the end of batch and empties queue. While paused every
// record is given back. Otherwise a written record of a directory is given back, and a record
// with the kind and the full path (compared exactly) of the record kept just before it from this
// queue takes that record's place, which is given back: a run of identical notices becomes its
// newest record.
void moveQueueToBatch(std::vector<Change*>& queue, bool paused, std::vector<Change*>& batch, BatchCounts& counts);

}  // namespace s::file::gui::dialogs::fileaccess
