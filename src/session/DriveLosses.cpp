/*
 * Builds one root's loss report from the watcher: the root and its watch error always, and the
 * counts, unreadable folders and backend only when that error is 0.
 */
#include "session/DriveLosses.h"

#include "monitor/CDirectoryChangeWatcher.h"

namespace s::file::session {

DriveLosses lossesOf(const CDirectoryChangeWatcher& watcher, const std::string& root, int watchError)
{
    DriveLosses drive;
    drive.root = root;
    drive.watchError = watchError;
    if (watchError == 0) {
        drive.counts = watcher.getLossCounts(root);
        drive.firstUnreadable = watcher.getUnreadableDirectories(root);
        drive.backend = watcher.getWatchBackend(root);
        drive.backendNote = watcher.getWatchBackendNote(root);
    }
    return drive;
}

}  // namespace s::file::session
