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
        Handler* handler = thread::take<Handler>();
        handler->setPending(&pending);
        handler->setOwnFiles(ownFiles);
        handler->setExclusions(exclusions);
        WatchOutcome outcome{root, watcher.addWatch(root, handler), {}, {}};
        if (outcome.error == platform::kErrorSuccess) {
            outcome.backend = watcher.getWatchBackend(root);
            outcome.note = watcher.getWatchBackendNote(root);
        }
        // The watcher refuses whatever is not a directory alike; a root that is not there at all
        // is told apart for the user.
        if (outcome.error == platform::kErrorBadPathName &&
            platform::linkStatus(root).result == platform::LinkStatus::Result::Missing)
            outcome.error = platform::kErrorPathNotFound;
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
        if (outcome.error == platform::kErrorSuccess) {
            ++watched;
            std::fprintf(out, "ostrel: watching %s (%s)\n", root.c_str(), outcome.backend.c_str());
            if (!outcome.note.empty())
                std::fprintf(out, "ostrel: %s: %s\n", root.c_str(), escaped(outcome.note).c_str());
        } else {
            std::fprintf(out, "ostrel: cannot watch %s: %s\n", root.c_str(), watchErrorText(outcome.error).c_str());
        }
    }
    return watched;
}

std::uint64_t suggestedWatchLimit(std::uint64_t limit, std::uint64_t unwatched)
{
    return (limit + 2 * unwatched + 8191) / 8192 * 8192;
}

std::string watchErrorText(int error)
{
    namespace p = platform;
    switch (error) {
    case p::kErrorSuccess:
        return "watched";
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
        return "system error " + std::to_string(error);
    }
}

}  // namespace s::file::gui::dialogs::fileaccess
