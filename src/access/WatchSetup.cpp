/*
 * Starts a watch for each root and turns the results into lines for the user. watchRoots gives
 * every root a fresh Handler wired to the shared pending queue, own files and exclusions. For each
 * root it records the error code, the backend, the note and whether the root is absent so far.
 * reportWatches prints those outcomes through watchErrorText and watchNoteText, and
 * suggestedWatchLimit computes a higher watch limit to propose. Outcomes keep the order of the
 * roots, so the report lines follow the order they were given in.
 */
#include "access/WatchSetup.h"

#include "access/Handler.h"
#include "changelog/LineText.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ErrorCodes.h"
#include "platform/FileStatus.h"

namespace s::file::gui::dialogs::fileaccess {

std::vector<WatchOutcome> watchRoots(CDirectoryChangeWatcher& watcher, const std::vector<std::string>& roots,
                                     PendingChanges& pending, const OwnFiles* ownFiles, Exclusions* exclusions)
{
    std::vector<WatchOutcome> outcomes;
    outcomes.reserve(roots.size());
    for (const std::string& root : roots) {
        // Each root gets its own handler, taken from the pool and given its three settings before
        // addWatch hands it to the watcher.
        Handler* handler = thread::take<Handler>();
        handler->setPending(&pending);
        handler->setOwnFiles(ownFiles);
        handler->setExclusions(exclusions);
        // WaitForIt lets a missing root be accepted and watched once it appears. Backend and note
        // start empty and are filled only on success.
        WatchOutcome outcome{root, watcher.addWatch(root, handler, CDirectoryChangeWatcher::Missing::WaitForIt), {}, {}};
        if (outcome.error == platform::kErrorSuccess) {
            outcome.backend = watcher.getWatchBackend(root);
            outcome.note = watcher.getWatchBackendNote(root);
            // A success on a path that does not exist marks the root as waited for, not watched
            // now.
            outcome.notThereYet = platform::linkStatus(root).result == platform::LinkStatus::Result::Missing;
        }
        // The watcher refuses whatever is not a directory alike; a root that is not there at all
        // is told apart for the user.
        if (outcome.error == platform::kErrorBadPathName &&
            platform::linkStatus(root).result == platform::LinkStatus::Result::Missing)
            outcome.error = platform::kErrorPathNotFound;
        // Drops this function's reference; from here on, the watch's own reference is what keeps
        // the handler alive.
        handler->release();
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

int reportWatches(const std::vector<WatchOutcome>& outcomes, std::FILE* out)
{
    int watched = 0;
    for (const WatchOutcome& outcome : outcomes) {
        const std::string root = escaped(outcome.root);
        // Only successful outcomes count toward the returned number. Each failure gets one line
        // giving its reason.
        if (outcome.error == platform::kErrorSuccess) {
            ++watched;
            std::fprintf(out, "ostrel: watching %s (%s)\n", root.c_str(), outcome.backend.c_str());
            if (!outcome.note.empty())
                std::fprintf(out, "ostrel: %s: %s\n", root.c_str(), escaped(watchNoteText(outcome.note)).c_str());
            if (outcome.notThereYet)
                std::fprintf(out, "ostrel: %s does not exist yet; it is watched from the moment it appears\n",
                             root.c_str());
        } else {
            std::fprintf(out, "ostrel: cannot watch %s: %s\n", root.c_str(), watchErrorText(outcome.error).c_str());
        }
    }
    return watched;
}

std::uint64_t suggestedWatchLimit(std::uint64_t limit, std::uint64_t unwatched)
{
    // Adds twice the unwatched count and rounds up to a multiple of 8192. A limit of 8192 with 100
    // unwatched gives (8192 + 200 + 8191) / 8192 = 2 by integer division, times 8192 = 16384.
    return (limit + 2 * unwatched + 8191) / 8192 * 8192;
}

std::string watchErrorText(int error)
{
    namespace p = platform;
    switch (error) {
    case p::kErrorSuccess:
        return "watched";
    // Both not-found codes read the same, including the one watchRoots puts in place of
    // kErrorBadPathName for a missing root.
    case p::kErrorFileNotFound:
    case p::kErrorPathNotFound:
        return "no such directory";
    case p::kErrorBadPathName:
        return "not a directory";
    case p::kErrorAccessDenied:
        return "permission denied";
    case p::kErrorTooManyOpenFiles:
        return "too many open files";
    case p::kErrorNotEnoughMemory:
    case p::kErrorOutOfMemory:
        return "out of memory";
    case p::kErrorNotSupported:
        return "the file system does not report changes";
    case p::kErrorWatchLimit:
        return "the limit of kernel watches is reached (fs.inotify.max_user_watches)";
    case p::kErrorNameTooLong:
        return "the name is too long";
    case p::kErrorNoMoreThreads:
        return "no thread could be started";
    case p::kErrorInvalidParameter:
        return "invalid directory";
    default:
        // A code with no wording is shown as its number.
        return "system error " + std::to_string(error);
    }
}

std::string watchNoteText(const platform::WatchNote& note)
{
    using Reason = platform::WatchNote::Reason;
    std::string text;
    switch (note.reason) {
    // An empty note yields empty text even when fellBack is set, so it never gets the suffix.
    case Reason::None:
        return {};
    case Reason::HelperMissing:
        text = "ostrel-watcher is not installed (" + note.detail + ")";
        break;
    case Reason::NotAMember:
        text = "you may not run ostrel-watcher: watching whole disks, and seeing which program made each change, is "
               "for members of the group ostrel (sudo adduser $USER ostrel, then log out and in)";
        break;
    case Reason::HelperNotStarted:
        text = "ostrel-watcher could not be started: " + note.detail;
        break;
    case Reason::HelperEndedAtStart:
        text = "ostrel-watcher ended at its start";
        break;
    case Reason::HelperMalformed:
        text = "ostrel-watcher sent a malformed message";
        break;
    case Reason::HelperOtherVersion:
        text = "ostrel-watcher is of another version than this program";
        break;
    case Reason::HelperIncapable:
        text = "ostrel-watcher lacks its capabilities (the file system it is on may drop them; reinstall the package, "
               "or as root: setcap cap_sys_admin,cap_dac_read_search=ep " +
               note.detail + ")";
        break;
    case Reason::HelperNoAnswer:
        text = "ostrel-watcher did not answer";
        break;
    case Reason::HelperCannotWatch:
        text = "ostrel-watcher could not watch it (system error " + note.detail + ")";
        break;
    case Reason::HelperOnlyReachable:
        text = "ostrel-watcher watches only folders this user can reach";
        break;
    case Reason::NotWhole:
        text = "the file system cannot be watched whole";
        break;
    case Reason::FanotifyCannotWatch:
        text = "fanotify could not watch it (system error " + note.detail + ")";
        break;
    case Reason::HelperEnded:
        text = "ostrel-watcher ended";
        break;
    case Reason::HelperChannelFailed:
        text = "the channel to ostrel-watcher failed: " + note.detail;
        break;
    }
    // Any worded reason gains the fall-back suffix when the watch went on with inotify after the
    // better way failed.
    if (note.fellBack)
        text += "; watching with inotify from now on";
    return text;
}

}  // namespace s::file::gui::dialogs::fileaccess
