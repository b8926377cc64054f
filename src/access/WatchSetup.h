#pragma once

#include "platform/ChangeSource.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CDirectoryChangeWatcher;

namespace s::file::gui::dialogs::fileaccess {

class Exclusions;
class OwnFiles;
class PendingChanges;

struct WatchOutcome {
    std::string root;
    // 0, or the system error code that kept the root from being watched.
    int error = 0;
    // "fanotify", "ostrel-watcher" or "inotify" when watched.
    std::string backend;
    // When watched: why not a better way, for the user (the helper is missing, may not be run by
    // this user, lacks its capabilities; the file system cannot be watched whole); else empty.
    platform::WatchNote note;
    // Watched, but not there yet: it is watched from the moment it appears.
    bool notThereYet = false;
};

// Watches each root, with everything below it, through a Handler of its own that appends to
// pending (leaving out changes of ownFiles and those the exclusions name, when given); the watch
// holds the only reference to its handler. One outcome per root, in order. A root that does not
// exist yet is watched from the moment it appears.
std::vector<WatchOutcome> watchRoots(CDirectoryChangeWatcher& watcher, const std::vector<std::string>& roots,
                                     PendingChanges& pending, const OwnFiles* ownFiles = nullptr,
                                     Exclusions* exclusions = nullptr);

// Tells, one line each on out, which roots are watched and how ("ostrel: watching ROOT (BACKEND)",
// "ostrel: ROOT: NOTE" when a better way could not be used, and a line for a root not there yet),
// and why the others are not; how many are watched. Roots are written escaped as the program's output lines are.
int reportWatches(const std::vector<WatchOutcome>& outcomes, std::FILE* out);

// A limit of inotify watches that leaves room for the directories now unwatched and as many
// again, in steps of 8192.
std::uint64_t suggestedWatchLimit(std::uint64_t limit, std::uint64_t unwatched);

// Why a watch could not be made, in words ("permission denied").
std::string watchErrorText(int error);

// Why a watch goes a lesser way, in words, for standard error ("ostrel-watcher is not installed
// (/usr/lib/ostrel/ostrel-watcher)"); empty for an empty note.
std::string watchNoteText(const platform::WatchNote& note);

}  // namespace s::file::gui::dialogs::fileaccess
