#pragma once

#include "platform/ChangeProcess.h"
#include "platform/ChangeValue.h"

#include <cstddef>
#include <string>
#include <string_view>

class CDelayedDirectoryChangeHandler;

// One notification on its way from the watcher's worker to the thread that delivers it.
struct DelayedNotification {
    enum Type : int {
        // Not a notification: tells the handler that everything posted before it was delivered.
        kFlush = 0,
        // A change: the facts say which.
        kChange = 1,
        kReadError = 5,
        kWatchStarted = 6,
        kWatchStopped = 7,
    };

    CDelayedDirectoryChangeHandler* handler = nullptr;
    int type = kFlush;
    // The (old) path, or the directory for types 5 to 7.
    std::string path;
    // The new path of a rename, else empty.
    std::string newPath;
    int errorCode = 0;
    std::size_t relativePathOffset = 0;
    // A change's facts, as the watcher's walk gave them.
    s::platform::ChangeFacts facts;
    // The program that made the change, where known.
    s::platform::ProcessRef process;

    // The change this record carries, viewing its texts.
    s::platform::ChangeValue change() const { return {facts, path, newPath, process.get()}; }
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
    s::platform::ChangeFacts facts;
    const s::platform::ProcessInfo* process = nullptr;
};
