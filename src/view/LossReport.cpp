#include "view/LossReport.h"

#include "access/WatchSetup.h"

namespace s::file::gui::dialogs::fileaccess {
namespace {

std::string counted(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void join(std::string& text, const std::string& part)
{
    if (!text.empty())
        text += " \xC2\xB7 ";
    text += part;
}

}  // namespace

std::string lossLabelText(const std::vector<DriveLosses>& drives)
{
    std::uint64_t overflows = 0;
    std::uint64_t blind = 0;
    std::uint64_t unreadable = 0;
    std::uint64_t unseen = 0;
    std::vector<const DriveLosses*> unwatched;
    std::vector<const DriveLosses*> lesser;
    for (const DriveLosses& drive : drives) {
        if (drive.watchError != 0) {
            unwatched.push_back(&drive);
            continue;
        }
        if (!drive.backendNote.empty())
            lesser.push_back(&drive);
        overflows += drive.counts.overflows;
        blind += drive.counts.blindDirectories;
        unreadable += drive.counts.unreadableDirectories;
        unseen += drive.counts.unreadDirectories + drive.counts.namesTooLong + drive.counts.droppedByHelper;
    }
    std::string text;
    if (overflows > 0)
        join(text, "Changes lost: the queue overflowed " + counted(overflows, "time", "times"));
    if (blind > 0)
        join(text, counted(blind, "folder", "folders") + " not watched");
    if (unreadable > 0)
        join(text, counted(unreadable, "folder", "folders") + " cannot be read");
    if (unseen > 0)
        join(text, counted(unseen, "change", "changes") + " not seen");
    if (unwatched.size() == 1)
        join(text, unwatched.front()->root + " not watched");
    else if (unwatched.size() > 1)
        join(text, counted(unwatched.size(), "drive", "drives") + " not watched");
    if (lesser.size() == 1)
        join(text, lesser.front()->root + " watched with " + lesser.front()->backend);
    else if (lesser.size() > 1)
        join(text, counted(lesser.size(), "drive", "drives") + " watched with inotify");
    return text;
}

std::string lossExplanation(const std::vector<DriveLosses>& drives, std::uint64_t directoryWatchLimit)
{
    std::string text;
    const auto paragraph = [&text](const std::string& part) {
        if (!text.empty())
            text += "\n\n";
        text += part;
    };
    for (const DriveLosses& drive : drives) {
        if (drive.watchError != 0) {
            paragraph(drive.root + " cannot be watched: " + watchErrorText(drive.watchError) +
                      ". Its changes are not listed.");
            continue;
        }
        if (!drive.backendNote.empty())
            paragraph(drive.root + " is watched with " + drive.backend + ", folder by folder, not as a whole disk: " +
                      drive.backendNote + ".");
        const WatchLossCounts& c = drive.counts;
        if (c.overflows > 0) {
            std::string part = drive.root + ": the kernel's queue of changes overflowed " +
                               counted(c.overflows, "time", "times") + ", so changes made then are missing.";
            if (c.rescans > 0)
                part += " The folders were read again: files created or written then are listed, but what was "
                        "deleted or renamed then is not.";
            part += drive.backend == "inotify"
                        ? " A larger queue makes this rarer: raise fs.inotify.max_queued_events with sysctl."
                        : " This happens when far more changes come at once than can be read.";
            paragraph(part);
        }
        if (c.blindDirectories > 0) {
            std::string part = drive.root + ": " + counted(c.blindDirectories, "folder is", "folders are") +
                               " not watched, because the limit of inotify watches (fs.inotify.max_user_watches";
            if (directoryWatchLimit > 0) {
                const std::uint64_t suggested = suggestedWatchLimit(directoryWatchLimit, c.blindDirectories);
                part += " = " + std::to_string(directoryWatchLimit) +
                        ") is reached. Raise it, for example with 'sudo sysctl fs.inotify.max_user_watches=" +
                        std::to_string(suggested) + "', and in a file under /etc/sysctl.d to keep it.";
            } else {
                part += ") is reached. Raise it with sysctl.";
            }
            part += " They are watched as soon as watches are free.";
            paragraph(part);
        }
        if (c.unreadableDirectories > 0) {
            std::string part = drive.root + ": " + counted(c.unreadableDirectories, "folder cannot", "folders cannot") +
                               " be read by you, so changes in " + (c.unreadableDirectories == 1 ? "it" : "them") +
                               " are not seen: ";
            for (std::size_t i = 0; i < drive.firstUnreadable.size(); ++i)
                part += (i > 0 ? ", " : "") + drive.firstUnreadable[i];
            if (c.unreadableDirectories > drive.firstUnreadable.size())
                part += " and " + std::to_string(c.unreadableDirectories - drive.firstUnreadable.size()) + " more";
            part += ". Members of the group ostrel see them through ostrel-watcher: join it with 'sudo adduser $USER "
                    "ostrel', then log out and in.";
            paragraph(part);
        }
        if (c.unreadDirectories > 0)
            paragraph(drive.root + ": " + counted(c.unreadDirectories, "folder was", "folders were") +
                      " removed before it could be read; what was made in it is not known.");
        if (c.namesTooLong > 0)
            paragraph(drive.root + ": " + counted(c.namesTooLong, "change was", "changes were") +
                      " left out, since the name was too long to be reported.");
        if (c.droppedByHelper > 0)
            paragraph(drive.root + ": ostrel-watcher dropped " + counted(c.droppedByHelper, "change", "changes") +
                      " that Ostrel did not take in time (it was stopped or too busy).");
    }
    return text;
}

}  // namespace s::file::gui::dialogs::fileaccess
