#pragma once

#include "platform/ChangeRecords.h"
#include "platform/EntryKind.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace s::platform {

struct ProcessInfo;

// What is known of one change besides its paths and its program: plain values, so that the
// change travels between threads as bytes and a record of the change log keeps them as they came.
// A field added here is filled where it is learnt (the change source, the watcher's walk, or the
// handler that makes the log's record) and read where it is shown; nothing in between names it.
struct ChangeFacts {
    // Milliseconds since 1970 UTC when the change was read from the kernel, and its place among
    // the changes read in the same millisecond (0 for the first).
    std::int64_t time = 0;
    std::uint32_t tie = 0;
    // What happened: added, removed, modified, or renamed (kChangeRenamedOldName, the value then
    // carries both names).
    ChangeAction action = kChangeModified;
    // What the system said of the entry (for a rename, the entry under its new name).
    EntryKind entryKind = EntryKind::Unknown;
    // An addition found by reading a directory made before its watch was in place: it may have
    // been written too, and nobody has looked.
    bool contentUnseen = false;
    // Bytes; -1 while not known (the change log's handler asks the file system).
    std::int64_t size = -1;
};
static_assert(std::is_trivially_copyable_v<ChangeFacts>);

// One change on its way from the change source to the change log. The paths are full paths
// (the watched directory joined with the reported name); they and the process are viewed where
// whoever hands the value on keeps them, for the length of that call.
struct ChangeValue {
    ChangeFacts facts;
    std::string_view path;
    // The new name of a rename, else empty.
    std::string_view newPath;
    // The program that made the change; null where the backend names none.
    const ProcessInfo* process = nullptr;
};

}  // namespace s::platform
