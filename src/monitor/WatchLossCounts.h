#pragma once

#include <cstdint>

// What the kernel could not deliver to a watcher, by kind.
struct WatchLossCounts {
    // The kernel's change queue overflowed.
    std::uint64_t overflows = 0;
    // Of those, the times the tree was looked at again for what was created or written.
    std::uint64_t rescans = 0;
    // Directories the watch limit leaves unwatched now, and the most there were at once.
    std::uint64_t blindDirectories = 0;
    std::uint64_t mostBlindDirectories = 0;
    // Directories this user may not read, each counted once: what is in them is not watched.
    // Not lost changes either: the way to see them is fanotify (the watcher helper).
    std::uint64_t unreadableDirectories = 0;
    // Directories that went before they could be read (what was made in them is not known).
    std::uint64_t unreadDirectories = 0;
    // Names too long for a change record.
    std::uint64_t namesTooLong = 0;
    // Changes the kernel still held when a stop's time to read them was over.
    std::uint64_t leftAtStop = 0;
    // Changes the helper serving a watch dropped because this process did not read them in time.
    std::uint64_t droppedByHelper = 0;
    // The times the helper serving a watch ended and the watch went on with inotify. Nothing the
    // helper sent is lost; what changed while inotify started cannot be told.
    std::uint64_t backendChanges = 0;
};
