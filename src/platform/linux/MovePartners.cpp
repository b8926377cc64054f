/*
 * Tracks whether an old name read from the inotify queue still has a new name pending, by counting
 * the unhandled IN_MOVED_TO cookies and IN_MOVE_SELF watches and keeping each read's end position
 * and start time. The reader calls noteRead for each event, then noteReadEnd for the read;
 * noteTaken undoes the count as events are handled and drops reads that are fully handled. fate
 * answers from this shared state; clear does not reset the last drained start.
 */
#include "platform/linux/MovePartners.h"

#include <sys/inotify.h>

namespace s::platform::linux_impl {

// A key stays counted while any of its events is unhandled; removing an absent key does nothing,
// so counts never go below zero.
void MovePartners::count(std::unordered_map<std::uint32_t, std::uint32_t>& counts, std::uint32_t key, bool add)
{
    if (add) {
        ++counts[key];
        return;
    }
    const auto found = counts.find(key);
    if (found != counts.end() && --found->second == 0)
        counts.erase(found);
}

void MovePartners::noteRead(const InotifyEvent& event)
{
    if ((event.mask & IN_MOVED_TO) != 0)
        count(m_newNames, event.cookie, true);
    if ((event.mask & IN_MOVE_SELF) != 0)
        count(m_selfMoves, static_cast<std::uint32_t>(event.wd), true);
}

void MovePartners::noteReadEnd(std::uint64_t end, Clock::time_point start, bool drained)
{
    // A read that left the stream where it was adds no entry, so m_reads stays ordered by end.
    if (m_reads.empty() || m_reads.back().end < end)
        m_reads.push_back(Read{end, start});
    if (drained) {
        m_lastDrainedStart = start;
        m_anyDrained = true;
    }
}

void MovePartners::noteTaken(const InotifyEvent& event, std::uint64_t position)
{
    if ((event.mask & IN_MOVED_TO) != 0)
        count(m_newNames, event.cookie, false);
    if ((event.mask & IN_MOVE_SELF) != 0)
        count(m_selfMoves, static_cast<std::uint32_t>(event.wd), false);
    // Every event of a read ending at or before position has been taken.
    while (!m_reads.empty() && m_reads.front().end <= position)
        m_reads.pop_front();
}

void MovePartners::clear()
{
    m_newNames.clear();
    m_selfMoves.clear();
    m_reads.clear();
}

MovePartners::Answer MovePartners::fate(std::uint64_t position, std::uint32_t cookie, int selfWatch,
                                        Clock::time_point now, bool finishing) const
{
    if (m_newNames.count(cookie) != 0 || (selfWatch >= 0 && m_selfMoves.count(static_cast<std::uint32_t>(selfWatch)) != 0))
        return {Fate::Pairs, {}};
    // The read that brought it: the first whose end lies past it. Without one (never so), the
    // pairing's long wait decides.
    const Read* brought = nullptr;
    for (const Read& read : m_reads) {
        if (read.end > position) {
            brought = &read;
            break;
        }
    }
    if (brought == nullptr)
        return {Fate::Pairs, {}};
    // For example, a read begun at t gives settled t+10ms: a drained read begun at t+12ms returns
    // Left; otherwise at t+11ms ReadAgain, at t+4ms Waits until t+10ms.
    const Clock::time_point settled = finishing ? brought->start : brought->start + kGrace;
    if (m_anyDrained && m_lastDrainedStart >= settled)
        return {Fate::Left, {}};
    if (now >= settled)
        return {Fate::ReadAgain, {}};
    return {Fate::Waits, settled};
}

}  // namespace s::platform::linux_impl
