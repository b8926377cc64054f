#pragma once

#include "platform/ChangeProcess.h"
#include "platform/EntryKind.h"

#include <cstddef>
#include <string>
#include <string_view>

class CDelayedDirectoryChangeHandler;

// One notification on its way from the watcher's worker to the thread that delivers it.
struct DelayedNotification {
    enum Type : int {
        // Not a notification: tells the handler that everything posted before it was delivered.
        kFlush = 0,
        kCreated = 1,
        kDeleted = 2,
        kModified = 3,
        kRenamed = 4,
        kReadError = 5,
        kWatchStarted = 6,
        kWatchStopped = 7,
        // A creation whose content nobody has looked at (onEntryFound); filtered as a creation.
        kFound = 8,
    };

    CDelayedDirectoryChangeHandler* handler = nullptr;
    int type = kFlush;
    // The (old) path, or the directory for types 5 to 7.
    std::string path;
    // The new path of a rename, else empty.
    std::string newPath;
    int errorCode = 0;
    std::size_t relativePathOffset = 0;
    // What the entry of a creation or rename is, where the system said it.
    s::platform::EntryKind entryKind = s::platform::EntryKind::Unknown;
    // The program that made the change, where known.
    s::platform::ProcessRef process;
};

// A notification as it is posted: the texts are viewed where the poster keeps them, and the
// carrier copies them once, straight into what it carries.
struct PostedNotification {
    CDelayedDirectoryChangeHandler* handler = nullptr;
    int type = DelayedNotification::kFlush;
    std::string_view path;
    std::string_view newPath;
    int errorCode = 0;
    std::size_t relativePathOffset = 0;
    s::platform::EntryKind entryKind = s::platform::EntryKind::Unknown;
    const s::platform::ProcessInfo* process = nullptr;
};
