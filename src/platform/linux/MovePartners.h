#pragma once

#include "platform/linux/InotifyEvent.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace s::platform::linux_impl {

// Whether an old name inotify read (IN_MOVED_FROM) has a new name to wait for, from the events
// read but not handled yet and the reads of the queue that brought them.
//
// The kernel queues the two halves of a rename within one system call, the new name right after
// the old one. So an old name whose new name is not among the events read has one only when a
// read came between the two halves; a read of the whole queue begun a short while (kGrace) after
// the one that brought the old name settles it: the name left the watched tree. Waiting for that
// rather than for a long time keeps a move out in its place among the changes, and its time.
// Measured on a loaded 2-core machine: of 40,000 renames, none had its halves split between two
// reads; with the renaming process at the lowest priority beside two busy loops on its core, 6 of
// 20,000 were, and the new name was in the very next read each time.
class MovePartners {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kGrace{10};

    enum class Fate {
        // The new name is among the events read (or, for a directory, the move of its own watch
        // that comes once both halves are queued): the old name is paired as it comes.
        Pairs,
        // No new name came: the name left the watched tree.
        Left,
        // Not yet known: ask again at `until`.
        Waits,
        // Read the queue empty, then ask again (a read that cannot empty it leaves the old name to
        // the long wait of the pairing).
        ReadAgain,
    };
    struct Answer {
        Fate fate = Fate::Pairs;
        Clock::time_point until{};
    };

    // An event of a read, before it is handled.
    void noteRead(const InotifyEvent& event);
    // A read that began at `start` brought the stream to `end`; drained: it took everything queued.
    void noteReadEnd(std::uint64_t end, Clock::time_point start, bool drained);
    // The event is taken from the events read; position: where the stream's first byte not taken
    // is now.
    void noteTaken(const InotifyEvent& event, std::uint64_t position);
    // The events read are dropped.
    void clear();

    // The old name at stream position `position`. selfWatch: the watch of the directory it names,
    // or -1. finishing: the watch ends, and the queue read empty settles it without a grace.
    Answer fate(std::uint64_t position, std::uint32_t cookie, int selfWatch, Clock::time_point now,
                bool finishing) const;

private:
    struct Read {
        std::uint64_t end = 0;
        Clock::time_point start;
    };

    static void count(std::unordered_map<std::uint32_t, std::uint32_t>& counts, std::uint32_t key, bool add);

    // New names (by cookie) and moves of watched directories (by watch) read but not handled.
    std::unordered_map<std::uint32_t, std::uint32_t> m_newNames;
    std::unordered_map<std::uint32_t, std::uint32_t> m_selfMoves;
    // The reads whose events are not all handled, oldest first.
    std::deque<Read> m_reads;
    // When the last read that emptied the queue began.
    Clock::time_point m_lastDrainedStart{};
    bool m_anyDrained = false;
};

}  // namespace s::platform::linux_impl
