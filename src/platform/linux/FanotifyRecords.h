#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace s::platform::linux_impl {

// One file-handle record of a fanotify event: the handle of an object (its type and bytes, which
// side by side are the key the object is known by) and, for a directory entry, the entry's name.
// The views point into the bytes parsed.
struct FanotifyHandle {
    bool present = false;
    // The file system's id, as statfs gives it (f_fsid, its two numbers side by side).
    std::uint64_t fsid = 0;
    std::string_view key;
    std::string_view name;
};

// A fanotify event as the kernel queued it, with the records of a group that reports directory
// handles and names (FAN_REPORT_DFID_NAME, optionally with the target's handle).
struct FanotifyEvent {
    std::uint64_t mask = 0;
    // The thread (FAN_REPORT_TID) or process that made the change.
    int thread = 0;
    // An open file the kernel passed along, or a negative value; whoever parses closes it.
    int descriptor = -1;
    // The directory of the entry and its name (FAN_EVENT_INFO_TYPE_DFID_NAME).
    FanotifyHandle entry;
    // The two sides of a rename (FAN_RENAME).
    FanotifyHandle oldEntry;
    FanotifyHandle newEntry;
    // The changed object itself (FAN_EVENT_INFO_TYPE_FID, with FAN_REPORT_TARGET_FID).
    FanotifyHandle child;
};

enum class FanotifyParseStatus {
    // An event was parsed; offset is where the next one starts.
    Event,
    // The event is framed soundly but one of its records is not: it is skipped, and offset is
    // where the next one starts.
    BadRecord,
    // Nothing more: the bytes end before an event's header does.
    End,
    // The framing is broken (an event length that cannot be, another version of the layout):
    // nothing after offset can be read.
    Malformed,
};

struct FanotifyParseResult {
    FanotifyParseStatus status;
    std::size_t offset;
};

// Parses the event at the start of bytes into event. Never reads outside bytes; names end at
// their terminating NUL or at the end of their record, whichever comes first.
FanotifyParseResult parseFanotifyEvent(std::span<const std::byte> bytes, FanotifyEvent& event);

}  // namespace s::platform::linux_impl
