#pragma once

#include "monitor/WatchLossCounts.h"
#include "platform/ChangeSource.h"

#include <string>
#include <vector>

class CDirectoryChangeWatcher;

namespace s::file::session {

// What the watch of one root could not see, as the front-ends tell it.
struct DriveLosses {
    std::string root;
    // 0 when the root is watched, else the system error that kept it from being watched.
    int watchError = 0;
    // "fanotify", "ostrel-watcher" or "inotify" when watched.
    std::string backend;
    // Why the root is watched in a lesser way than whole (the helper is missing, may not be run by
    // this user, or ended), as the watch tells it; empty while it is watched as well as it can be.
    platform::WatchNote backendNote;
    WatchLossCounts counts;
    // The first folders of the root that cannot be read (counts.unreadableDirectories of them).
    std::vector<std::string> firstUnreadable;
};

// What the watch of root lost, as the watcher tells it now (its backend asked each time: a watch
// served by the helper goes on with inotify when the helper ends); watchError when it could not
// be watched.
DriveLosses lossesOf(const CDirectoryChangeWatcher& watcher, const std::string& root, int watchError);

}  // namespace s::file::session
