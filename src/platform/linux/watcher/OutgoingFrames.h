#pragma once

#include "foundation/ReaderStall.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace s::platform::linux_impl {

// What the helper has still to send to the program, in order and within a fixed bound. The helper
// never waits for the program to read: it goes on reading the kernel's queues, which would
// otherwise grow in memory the kernel cannot reclaim for as long as the program does not read.
//
// Records and notices of watches may be dropped, oldest first: when a frame would take what is
// queued past the bound, and, once the program has taken nothing for the stall time while frames
// waited, everything queued and everything that comes until it takes something again. What is
// dropped is counted per watch and said by a loss notice (kErrorChangesDropped, with the count of
// records and notices dropped), which goes out where the dropped frames would have gone, before
// anything newer of that watch. A frame the channel has begun to take is always finished, and the
// helper's own frames (its greeting, the answers to requests) are never dropped.
class OutgoingFrames {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kDefaultLimit = std::size_t{32} << 20;
    static constexpr Clock::duration kStallTime = base::ReaderStall::kDefaultStallTime;

    explicit OutgoingFrames(std::size_t limit = kDefaultLimit);

    // An empty string with room for a frame of `size` bytes (one given back if there is one).
    std::string take(std::size_t size);
    // A frame of the helper's own, never dropped.
    void addFixed(std::string frame, Clock::time_point now);
    // A Records or Notice frame of watch.
    void addDroppable(std::string frame, std::uint32_t watch, Clock::time_point now);

    enum class Sent {
        // Everything queued went.
        All,
        // The channel takes no more now; wait until it is writable.
        Waiting,
        // The channel failed (errno tells why).
        Failed,
    };
    // Sends what the channel takes without waiting.
    Sent send(int channel, Clock::time_point now);

    // Drops what is queued when the program has taken nothing for the stall time.
    void checkStall(Clock::time_point now);
    // When checkStall has something to decide, if ever.
    std::optional<Clock::time_point> stallDeadline() const;

    bool empty() const { return m_entries.empty(); }
    bool stalled() const { return m_reader.stalled(); }
    // What is queued, counted with the cost of holding it.
    std::size_t bytes() const { return m_bytes; }
    // Of that, the helper's own frames.
    std::size_t fixedBytes() const { return m_fixedBytes; }
    // Records and notices dropped since the start.
    std::uint64_t droppedCount() const { return m_droppedCount; }

private:
    enum class Kind { Fixed, Droppable, LossNotice };
    struct Entry {
        std::string bytes;
        std::uint32_t watch = 0;
        Kind kind = Kind::Fixed;
        // A loss notice's count.
        std::uint64_t count = 0;
    };
    using Entries = std::list<Entry>;

    static std::size_t costOf(const Entry& entry);
    void add(Entry entry, Clock::time_point now);
    // Drops droppable frames, oldest first, until `room` more bytes fit or none is left to drop
    // (all of them when room is the largest size).
    void dropOldest(std::size_t room, Clock::time_point now);
    void dropped(Entries::iterator entry, Clock::time_point now);
    // Where a loss notice goes: before the oldest droppable frame still queued.
    Entries::iterator firstDroppable();
    void noteLoss(std::uint32_t watch, std::uint64_t count, Clock::time_point now);
    void recycle(std::string bytes);

    const std::size_t m_limit;
    Entries m_entries;
    // Bytes of the front frame the channel has taken.
    std::size_t m_frontSent = 0;
    std::size_t m_bytes = 0;
    std::size_t m_fixedBytes = 0;
    // Loss notices not yet begun to be sent, by watch: later drops add to their count.
    std::vector<std::pair<std::uint32_t, Entries::iterator>> m_openNotices;
    base::ReaderStall m_reader{kStallTime};
    std::uint64_t m_droppedCount = 0;
    std::vector<std::string> m_spare;
};

}  // namespace s::platform::linux_impl
