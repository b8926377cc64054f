#include "platform/linux/FanotifyRecords.h"

#include <cstring>
#include <fcntl.h>
#include <sys/fanotify.h>

namespace s::platform::linux_impl {

namespace {

// A file-handle record: the info header, the file system id, then a struct file_handle (its byte
// count, its type, its bytes), then for the named types the entry's name.
constexpr std::size_t kHandleAt = sizeof(fanotify_event_info_header) + sizeof(__kernel_fsid_t);
static_assert(sizeof(__kernel_fsid_t) == sizeof(std::uint64_t));
constexpr std::size_t kHandleHeader = sizeof(unsigned int) + sizeof(int);

// Reads the handle record at record (header.len bytes) into handle; false when it is unsound.
bool parseHandle(const std::byte* record, std::size_t length, bool named, FanotifyHandle& handle)
{
    if (length < kHandleAt + kHandleHeader)
        return false;
    unsigned int handleBytes = 0;
    std::memcpy(&handleBytes, record + kHandleAt, sizeof handleBytes);
    if (handleBytes > MAX_HANDLE_SZ || handleBytes > length - kHandleAt - kHandleHeader)
        return false;
    const std::size_t handleEnd = kHandleAt + kHandleHeader + handleBytes;
    // The key is the handle type and the handle bytes, which lie next to each other.
    handle.key = std::string_view(reinterpret_cast<const char*>(record + kHandleAt + sizeof(unsigned int)),
                                  sizeof(int) + handleBytes);
    handle.present = true;
    std::memcpy(&handle.fsid, record + sizeof(fanotify_event_info_header), sizeof handle.fsid);
    handle.name = {};
    if (named) {
        const char* text = reinterpret_cast<const char*>(record + handleEnd);
        const std::size_t room = length - handleEnd;
        const void* terminator = std::memchr(text, '\0', room);
        handle.name = std::string_view(text, terminator != nullptr ? static_cast<const char*>(terminator) - text : room);
    }
    return true;
}

// Empties event field by field: assigned whole, the event is cleared with a string instruction
// whose start costs more than the few stores do, once for every event read.
void clearEvent(FanotifyEvent& event)
{
    event.mask = 0;
    event.thread = 0;
    event.descriptor = -1;
    event.entry = FanotifyHandle{};
    event.oldEntry = FanotifyHandle{};
    event.newEntry = FanotifyHandle{};
    event.child = FanotifyHandle{};
}

bool parseRecords(const std::byte* info, std::size_t length, FanotifyEvent& event)
{
    std::size_t at = 0;
    while (length - at >= sizeof(fanotify_event_info_header)) {
        fanotify_event_info_header header{};
        std::memcpy(&header, info + at, sizeof header);
        if (header.len < sizeof header || header.len > length - at)
            return false;
        const std::byte* record = info + at;
        at += header.len;
        FanotifyHandle* target = nullptr;
        bool named = true;
        switch (header.info_type) {
        case FAN_EVENT_INFO_TYPE_DFID_NAME:
            target = &event.entry;
            break;
        case FAN_EVENT_INFO_TYPE_OLD_DFID_NAME:
            target = &event.oldEntry;
            break;
        case FAN_EVENT_INFO_TYPE_NEW_DFID_NAME:
            target = &event.newEntry;
            break;
        case FAN_EVENT_INFO_TYPE_FID:
            target = &event.child;
            named = false;
            break;
        default:
            continue;
        }
        if (!parseHandle(record, header.len, named, *target))
            return false;
    }
    return true;
}

}  // namespace

FanotifyParseResult parseFanotifyEvent(std::span<const std::byte> bytes, FanotifyEvent& event)
{
    clearEvent(event);
    fanotify_event_metadata metadata{};
    if (bytes.size() < sizeof metadata)
        return {FanotifyParseStatus::End, 0};
    std::memcpy(&metadata, bytes.data(), sizeof metadata);
    if (metadata.vers != FANOTIFY_METADATA_VERSION || metadata.event_len < sizeof metadata ||
        metadata.event_len > bytes.size() || metadata.metadata_len < sizeof metadata ||
        metadata.metadata_len > metadata.event_len)
        return {FanotifyParseStatus::Malformed, 0};
    event.mask = metadata.mask;
    event.thread = metadata.pid;
    event.descriptor = metadata.fd;
    const std::size_t length = metadata.event_len;
    if (!parseRecords(bytes.data() + metadata.metadata_len, length - metadata.metadata_len, event)) {
        const int descriptor = event.descriptor;
        clearEvent(event);
        event.descriptor = descriptor;
        return {FanotifyParseStatus::BadRecord, length};
    }
    return {FanotifyParseStatus::Event, length};
}

}  // namespace s::platform::linux_impl
