/*
 * Turns the raw change records that a fill put in a watch's buffer into one handler call per
 * change. walk moves from record to record by their next-entry offsets, and recordAt checks that
 * each header and name lie wholly before the filled end. Process records set the current program
 * through ProcessInterner, and each name is joined to the directory in one of two reused path
 * strings. An old name whose new name has not been read yet is moved into the room in front of the
 * fill area, so the next walk begins with it and pairs it there.
 */
#include "monitor/ChangeBuffer.h"

#include "monitor/CDirectoryChangeHandler.h"
#include "monitor/TimeStamp.h"
#include "platform/ChangeRecords.h"

#include <algorithm>
#include <cstring>

namespace s::monitor {

namespace {

using platform::ChangeRecordHeader;
using platform::kChangeRecordHeaderSize;

// Copied out rather than read in place, so the header need not be aligned where it lies in
// storage.
ChangeRecordHeader headerAt(const std::byte* at)
{
    ChangeRecordHeader header{};
    std::memcpy(&header, at, sizeof header);
    return header;
}

// What nextRecord returns when the walk has no further record to go to.
constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

platform::EntryKind entryKindAt(const std::byte* at)
{
    return platform::entryKindFromByte(headerAt(at).entryKind);
}

}  // namespace

// Applies the minimum, then rounds up to a multiple of 4 (1001 becomes 1004), and allocates twice
// that: the first half is the room for a carried record, the second is the fill area.
ChangeBuffer::ChangeBuffer(std::size_t capacity)
    : m_capacity((std::max(capacity, kMinimumCapacity) + 3) & ~std::size_t{3}), m_storage(new std::byte[2 * m_capacity])
{
}

bool ChangeBuffer::recordAt(std::size_t position, std::size_t end, std::size_t& nameLength) const
{
    // Refuses a record whose header or name would run past end, such as a partial record at the
    // end of a fill; the walk stops there.
    if (position >= end || end - position < kChangeRecordHeaderSize)
        return false;
    const ChangeRecordHeader header = headerAt(m_storage.get() + position);
    if (header.nameLength > end - position - kChangeRecordHeaderSize)
        return false;
    nameLength = header.nameLength;
    return true;
}

std::size_t ChangeBuffer::nextRecord(std::size_t position, std::size_t end) const
{
    const std::uint32_t offset = headerAt(m_storage.get() + position).nextEntryOffset;
    // An offset of 0 marks the last record; an offset reaching end means the next record would
    // start outside the filled bytes.
    if (offset == 0 || offset >= end - position)
        return kNoRecord;
    return position + offset;
}

void ChangeBuffer::startPath(std::string& out, const std::string& directory)
{
    out.assign(directory);
    if (out.empty() || out.back() != '/')
        out.push_back('/');
}

const std::string& ChangeBuffer::pathOf(std::string& out, const std::string& directory, std::size_t position,
                                        std::size_t nameLength) const
{
    if (nameLength == 0)
        return directory;
    // out starts with the directory and its separator for the whole walk: only the name changes.
    out.resize(m_prefixLength);
    out.append(reinterpret_cast<const char*>(m_storage.get() + position + kChangeRecordHeaderSize), nameLength);
    return out;
}

void ChangeBuffer::walk(std::size_t filled, const std::string& directory, CDirectoryChangeHandler& handler)
{
    // Bytes past the capacity cannot have been filled, so end is clamped: with capacity 4096 and
    // filled 5000, end is 8192.
    const std::size_t end = m_capacity + std::min(filled, m_capacity);
    // With a carried record of 40 bytes the walk starts 40 bytes before the fill area; without one
    // it starts at the fill area itself.
    std::size_t position = m_capacity - m_carryOver;
    m_carryOver = 0;
    startPath(m_path, directory);
    startPath(m_newPath, directory);
    m_prefixLength = m_path.size();
    // The carried old name's program goes with it; after the pair, what the records say.
    const bool carried = position < m_capacity;
    platform::ProcessRef process = carried ? std::move(m_carryProcess) : platform::ProcessRef();
    m_carryProcess = {};
    std::size_t nameLength = 0;
    while (recordAt(position, end, nameLength)) {
        const std::byte* record = m_storage.get() + position;
        const ChangeRecordHeader header = headerAt(record);
        platform::ChangeValue change;
        change.facts.action = static_cast<platform::ChangeAction>(header.action);
        change.facts.entryKind = platform::entryKindFromByte(header.entryKind);
        switch (header.action) {
        case platform::kChangeProcess:
            // A process record sets the program for the records after it; an unsound payload or
            // state None makes it null.
            process = m_processes.intern(
                std::string_view(reinterpret_cast<const char*>(record + kChangeRecordHeaderSize), nameLength));
            break;
        case platform::kChangeAdded:
        case platform::kChangeRemoved:
        case platform::kChangeModified: {
            const TimeStamp stamp = takeTimeStamp();
            change.facts.time = stamp.milliseconds;
            change.facts.tie = stamp.tie;
            change.facts.contentUnseen =
                header.action == platform::kChangeAdded && (header.flags & platform::kRecordContentUnseen) != 0;
            change.path = pathOf(m_path, directory, position, nameLength);
            change.process = process.get();
            handler.onChange(change);
            break;
        }
        case platform::kChangeRenamedOldName: {
            // True only for the old name carried over from the last walk, the one record that sits
            // in front of the fill area.
            const bool carriedPair = position < m_capacity;
            if (carriedPair) {
                change.facts = m_carryFacts;
            } else {
                const TimeStamp stamp = takeTimeStamp();
                change.facts.time = stamp.milliseconds;
                change.facts.tie = stamp.tie;
            }
            const std::size_t next = nextRecord(position, end);
            std::size_t newLength = 0;
            if (next == kNoRecord || !recordAt(next, end, newLength)) {
                // The new name is in the next read: keep the old one in front of the fill area,
                // with the time and the program it was read with.
                const std::size_t size = platform::changeRecordSize(nameLength);
                // The record is placed so that it ends exactly at the fill area, and its offset is
                // rewritten to its own size, so nextRecord from it lands on m_capacity, the next
                // fill's first record.
                const std::size_t target = m_capacity - size;
                std::memmove(m_storage.get() + target, record, kChangeRecordHeaderSize + nameLength);
                const auto offset = static_cast<std::uint32_t>(size);
                std::memcpy(m_storage.get() + target, &offset, sizeof offset);
                m_carryOver = size;
                m_carryFacts = change.facts;
                m_carryProcess = std::move(process);
                // Nothing of this buffer after the old name is whole, so the walk ends and resumes
                // with the carried pair.
                return;
            }
            // The record after an old name is its new name, whatever its action says. The entry
            // is there under its new name now: that record's kind is passed on.
            change.facts.action = platform::kChangeRenamedOldName;
            change.facts.entryKind = entryKindAt(m_storage.get() + next);
            change.path = pathOf(m_path, directory, position, nameLength);
            change.newPath = pathOf(m_newPath, directory, next, newLength);
            change.process = process.get();
            handler.onChange(change);
            // The carried program belonged to the last buffer; the rest of this one has none until
            // its own process record.
            if (carriedPair)
                process = {};
            // Moves onto the new name that the pair used, so the step below goes past it.
            position = next;
            break;
        }
        default:
            break;
        }
        const std::size_t next = nextRecord(position, end);
        if (next == kNoRecord)
            return;
        position = next;
    }
}

}  // namespace s::monitor
