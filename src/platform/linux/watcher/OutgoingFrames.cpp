/*
 * Keeps the helper's outgoing frames in a list and charges each its capacity plus a fixed
 * overhead, so a bound can be kept. Frames enter through addFixed or addDroppable. Droppable
 * frames past the bound or during a stall are removed, counted with changesIn and folded into one
 * loss notice per watch, placed ahead of the oldest remaining droppable frame. send writes from
 * the front, tracking in m_frontSent how much of the front frame went, and removed strings return
 * to a small pool that take reuses.
 */
#include "platform/linux/watcher/OutgoingFrames.h"

#include "platform/ChangeSource.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/socket.h>
#include <sys/uio.h>

namespace s::platform::linux_impl {

namespace frames = watcher_frames;

namespace {

// What holding a frame costs beside its bytes: the list's node and the entry.
constexpr std::size_t kEntryOverhead = 96;
// At most this many emptied strings are held for take to reuse.
constexpr std::size_t kSpareStrings = 4;
// Frames gathered into one sendmsg call; the rest go on the loop's next pass.
constexpr std::size_t kFramesPerSend = 64;

// The records or notices in a frame the helper made.
std::uint64_t changesIn(std::string_view frame)
{
    frames::Frame parsed;
    std::size_t size = 0;
    // A frame that does not parse whole counts as nothing dropped; a frame of any type but Records
    // counts as one notice.
    if (frames::peekFrame(frame, parsed, size) != frames::Status::Complete)
        return 0;
    if (parsed.type != frames::Type::Records)
        return 1;
    std::uint32_t watch = 0;
    std::string_view records;
    std::size_t count = 0;
    return frames::readRecords(parsed.payload, watch, records, count) ? count : 0;
}

// A loss notice is rebuilt whole whenever its count grows, so the frame carries the running total.
std::string lossNotice(std::uint32_t watch, std::uint64_t count)
{
    std::string frame;
    ChangeNotice notice;
    notice.error = kErrorChangesDropped;
    notice.lost = true;
    notice.count = count;
    frames::appendNotice(frame, watch, notice);
    return frame;
}

}  // namespace

OutgoingFrames::OutgoingFrames(std::size_t limit) : m_limit(limit)
{
}

std::size_t OutgoingFrames::costOf(const Entry& entry)
{
    // Capacity rather than size, since that is what the string holds in memory: capacity 4000
    // costs 4096.
    return entry.bytes.capacity() + kEntryOverhead;
}

std::string OutgoingFrames::take(std::size_t size)
{
    std::string frame;
    if (!m_spare.empty()) {
        frame = std::move(m_spare.back());
        m_spare.pop_back();
        // The string keeps its capacity, so the reserve below may not need to allocate.
        frame.clear();
    }
    frame.reserve(size);
    return frame;
}

void OutgoingFrames::recycle(std::string bytes)
{
    // Strings larger than the largest frame are not kept, which caps the pool at four frames'
    // worth of memory.
    if (m_spare.size() < kSpareStrings && bytes.capacity() <= frames::kHeaderSize + frames::kPayloadLimit)
        m_spare.push_back(std::move(bytes));
}

void OutgoingFrames::addFixed(std::string frame, Clock::time_point now)
{
    add({std::move(frame), 0, Kind::Fixed, 0}, now);
}

void OutgoingFrames::addDroppable(std::string frame, std::uint32_t watch, Clock::time_point now)
{
    Entry entry{std::move(frame), watch, Kind::Droppable, 0};
    // While stalled, nothing older is dropped here; the new frame is dropped below instead.
    if (!m_reader.stalled() && m_bytes + costOf(entry) > m_limit)
        dropOldest(costOf(entry), now);
    // Still over the bound after dropping, as when the rest is fixed frames or a front frame
    // already begun: the new frame is dropped and counted in its place.
    if (m_reader.stalled() || m_bytes + costOf(entry) > m_limit) {
        const std::uint64_t count = changesIn(entry.bytes);
        m_droppedCount += count;
        noteLoss(watch, count, now);
        recycle(std::move(entry.bytes));
        return;
    }
    add(std::move(entry), now);
}

void OutgoingFrames::add(Entry entry, Clock::time_point now)
{
    // Nothing was owed before: the program's time to take it starts now.
    if (m_entries.empty())
        m_reader.startOwing(now);
    m_bytes += costOf(entry);
    if (entry.kind != Kind::Droppable)
        m_fixedBytes += costOf(entry);
    m_entries.push_back(std::move(entry));
}

OutgoingFrames::Entries::iterator OutgoingFrames::firstDroppable()
{
    auto entry = m_entries.begin();
    // A front frame the channel has begun to take must be finished, so it is neither dropped nor a
    // place to insert before.
    if (entry != m_entries.end() && m_frontSent > 0)
        ++entry;
    return std::find_if(entry, m_entries.end(), [](const Entry& e) { return e.kind == Kind::Droppable; });
}

void OutgoingFrames::dropOldest(std::size_t room, Clock::time_point now)
{
    auto entry = firstDroppable();
    // Loss notices that dropping inserts are not droppable and are stepped over; next stays valid,
    // since list insert and erase leave other iterators alone.
    while (entry != m_entries.end() && m_bytes + room > m_limit) {
        if (entry->kind != Kind::Droppable) {
            ++entry;
            continue;
        }
        const auto next = std::next(entry);
        dropped(entry, now);
        entry = next;
    }
}

void OutgoingFrames::dropped(Entries::iterator entry, Clock::time_point now)
{
    const std::uint64_t count = changesIn(entry->bytes);
    const std::uint32_t watch = entry->watch;
    m_droppedCount += count;
    m_bytes -= costOf(*entry);
    recycle(std::move(entry->bytes));
    m_entries.erase(entry);
    noteLoss(watch, count, now);
}

void OutgoingFrames::noteLoss(std::uint32_t watch, std::uint64_t count, Clock::time_point now)
{
    const auto open = std::find_if(m_openNotices.begin(), m_openNotices.end(),
                                   [watch](const auto& notice) { return notice.first == watch; });
    if (open != m_openNotices.end()) {
        // Only notices not yet begun are open, so rewriting these bytes cannot disturb a partial
        // send.
        Entry& notice = *open->second;
        m_bytes -= costOf(notice);
        m_fixedBytes -= costOf(notice);
        notice.count += count;
        notice.bytes = lossNotice(watch, notice.count);
        m_bytes += costOf(notice);
        m_fixedBytes += costOf(notice);
        return;
    }
    Entry notice{lossNotice(watch, count), watch, Kind::LossNotice, count};
    m_bytes += costOf(notice);
    m_fixedBytes += costOf(notice);
    if (m_entries.empty())
        m_reader.startOwing(now);
    // Inserted before the oldest droppable frame left, so it precedes anything newer of that
    // watch.
    m_openNotices.emplace_back(watch, m_entries.insert(firstDroppable(), std::move(notice)));
}

OutgoingFrames::Sent OutgoingFrames::send(int channel, Clock::time_point now)
{
    while (!m_entries.empty()) {
        iovec pieces[kFramesPerSend];
        std::size_t count = 0;
        for (auto entry = m_entries.begin(); entry != m_entries.end() && count < kFramesPerSend; ++entry, ++count) {
            // Only the first piece skips what an earlier call already sent.
            const std::size_t skip = count == 0 ? m_frontSent : 0;
            pieces[count].iov_base = entry->bytes.data() + skip;
            pieces[count].iov_len = entry->bytes.size() - skip;
        }
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE.
        const ssize_t wrote = ::sendmsg(channel, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Sent::Waiting : Sent::Failed;
        }
        if (wrote > 0)
            m_reader.tookSome(now);
        std::size_t taken = static_cast<std::size_t>(wrote);
        while (taken > 0) {
            Entry& front = m_entries.front();
            // Once any byte of a loss notice has gone, it is closed; later losses of that watch
            // start a new notice.
            if (front.kind == Kind::LossNotice)
                std::erase_if(m_openNotices, [&front](const auto& notice) { return &*notice.second == &front; });
            const std::size_t left = front.bytes.size() - m_frontSent;
            if (taken < left) {
                m_frontSent += taken;
                break;
            }
            taken -= left;
            m_frontSent = 0;
            m_bytes -= costOf(front);
            if (front.kind != Kind::Droppable)
                m_fixedBytes -= costOf(front);
            recycle(std::move(front.bytes));
            m_entries.pop_front();
        }
    }
    return Sent::All;
}

void OutgoingFrames::checkStall(Clock::time_point now)
{
    if (!m_reader.check(!m_entries.empty(), now))
        return;
    // Half the largest size, so that m_bytes + room cannot wrap; it never fits, so every droppable
    // frame not begun is dropped.
    dropOldest(std::numeric_limits<std::size_t>::max() / 2, now);
}

std::optional<OutgoingFrames::Clock::time_point> OutgoingFrames::stallDeadline() const
{
    return m_reader.deadline(!m_entries.empty());
}

}  // namespace s::platform::linux_impl
