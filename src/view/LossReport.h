#pragma once

#include "monitor/WatchLossCounts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// What the watches of the view's drives could not see, as the status bar tells it.
struct DriveLosses {
    std::string root;
    // 0 when the drive is watched, else the system error that kept it from being watched.
    int watchError = 0;
    // "inotify" or "fanotify" when watched.
    std::string backend;
    WatchLossCounts counts;
};

// The status bar's short text: empty while nothing was lost and every drive is watched; else
// what was lost, such as "Changes lost: the queue overflowed 2 times · 40 folders not watched".
std::string lossLabelText(const std::vector<DriveLosses>& drives);

// What a click on the label explains: per drive, the cause and what the user can do about it.
// directoryWatchLimit is fs.inotify.max_user_watches (0 when unknown).
std::string lossExplanation(const std::vector<DriveLosses>& drives, std::uint64_t directoryWatchLimit);

}  // namespace s::file::gui::dialogs::fileaccess
