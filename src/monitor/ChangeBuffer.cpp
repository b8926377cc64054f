#include "monitor/ChangeBuffer.h"

#include "monitor/CDirectoryChangeHandler.h"
#include "platform/ChangeRecords.h"

#include <algorithm>
#include <cstring>

namespace s::monitor {

namespace {

using platform::ChangeRecordHeader;
using platform::kChangeRecordHeaderSize;

ChangeRecordHeader headerAt(const std::byte* at)
{
    ChangeRecordHeader header{};
    std::memcpy(&header, at, sizeof header);
    return header;
}

constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

platform::EntryKind entryKindAt(const std::byte* at)
{
    return platform::entryKindFromByte(headerAt(at).entryKind);
}

}  // namespace

ChangeBuffer::ChangeBuffer(std::size_t capacity)
    : m_capacity((std::max(capacity, kMinimumCapacity) + 3) & ~std::size_t{3}), m_storage(new std::byte[2 * m_capacity])
{
}

bool ChangeBuffer::recordAt(std::size_t position, std::size_t end, std::size_t& nameLength) const
{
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
    const std::size_t end = m_capacity + std::min(filled, m_capacity);
    std::size_t position = m_capacity - m_carryOver;
    m_carryOver = 0;
    startPath(m_path, directory);
    startPath(m_newPath, directory);
    m_prefixLength = m_path.size();
    // The carried old name's process goes with it; after the pair, what the records say.
    const bool carried = position < m_capacity;
    handler.setChangeProcess(carried ? std::move(m_carryProcess) : platform::ProcessRef());
    m_carryProcess = {};
    std::size_t nameLength = 0;
    while (recordAt(position, end, nameLength)) {
        switch (headerAt(m_storage.get() + position).action) {
        case platform::kChangeProcess:
            handler.setChangeProcess(m_processes.intern(std::string_view(
                reinterpret_cast<const char*>(m_storage.get() + position + kChangeRecordHeaderSize), nameLength)));
            break;
        case platform::kChangeAdded: {
            const std::string& path = pathOf(m_path, directory, position, nameLength);
            if ((headerAt(m_storage.get() + position).flags & platform::kRecordContentUnseen) != 0)
                handler.onEntryFound(path, entryKindAt(m_storage.get() + position));
            else
                handler.onEntryCreated(path, entryKindAt(m_storage.get() + position));
            break;
        }
        case platform::kChangeRemoved:
            handler.onDeleted(pathOf(m_path, directory, position, nameLength));
            break;
        case platform::kChangeModified:
            handler.onModified(pathOf(m_path, directory, position, nameLength));
            break;
        case platform::kChangeRenamedOldName: {
            const std::size_t next = nextRecord(position, end);
            std::size_t newLength = 0;
            if (next == kNoRecord || !recordAt(next, end, newLength)) {
                // The new name is in the next read: keep the old one in front of the fill area.
                const std::size_t size = platform::changeRecordSize(nameLength);
                const std::size_t target = m_capacity - size;
                std::memmove(m_storage.get() + target, m_storage.get() + position, kChangeRecordHeaderSize + nameLength);
                const auto offset = static_cast<std::uint32_t>(size);
                std::memcpy(m_storage.get() + target, &offset, sizeof offset);
                m_carryOver = size;
                m_carryProcess = handler.getChangeProcess();
                handler.setChangeProcess({});
                return;
            }
            // The record after an old name is its new name, whatever its action says.
            // The entry is there under its new name now: that record's kind is passed on.
            handler.onEntryRenamed(pathOf(m_path, directory, position, nameLength),
                                   pathOf(m_newPath, directory, next, newLength), entryKindAt(m_storage.get() + next));
            if (position < m_capacity)
                handler.setChangeProcess({});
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
