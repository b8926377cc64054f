/*
 * Turns each root's loss figures into notice lines, telling only what grew since the previous
 * report. One Told record per root keeps the counts last seen and whether the blind-directory
 * notice stands. report compares each new DriveLosses with that record, prints a line for each
 * kind of loss that rose, then keeps the new counts. Roots and drives pair by index, so drives
 * must come in the roots' order.
 */
#include "session/LossNotices.h"

#include "access/WatchSetup.h"
#include "changelog/LineText.h"
#include "platform/ChangeSource.h"

namespace s::file::session {

using file::gui::dialogs::fileaccess::escaped;

namespace {

// Matches %llu, since std::uint64_t need not be unsigned long long on every platform.
unsigned long long number(std::uint64_t value)
{
    return static_cast<unsigned long long>(value);
}

}  // namespace

// m_told gets one default Told per root, so it pairs with m_roots by index.
LossNotices::LossNotices(std::vector<std::string> roots, std::FILE* out)
    : m_roots(std::move(roots)), m_told(m_roots.size()), m_out(out)
{
}

std::string LossNotices::blindLine(const std::string& root, std::uint64_t count, std::uint64_t limit)
{
    std::string line = "ostrel: " + escaped(root) + ": " + std::to_string(count) +
                       (count == 1 ? " directory cannot" : " directories cannot") +
                       " be watched: the limit of inotify watches (fs.inotify.max_user_watches";
    // With a limit of 0 no number is suggested, only sysctl.
    if (limit > 0) {
        const std::uint64_t suggested = file::gui::dialogs::fileaccess::suggestedWatchLimit(limit, count);
        line += " = " + std::to_string(limit) + ") is reached; raise it with 'sudo sysctl fs.inotify.max_user_watches=" +
                std::to_string(suggested) + "'";
    } else {
        line += ") is reached; raise it with sysctl";
    }
    line += ". They are watched, and read again, as soon as watches are free.";
    return line;
}

std::string LossNotices::unreadableLine(const std::string& root, std::uint64_t count, std::uint64_t before,
                                        const std::vector<std::string>& named)
{
    // Example: 7 found with 4 told before gives "3 more directories cannot ... (7 so far)"; a
    // first report of 5 with 2 named lists those two "and 3 more".
    const std::uint64_t added = count - before;
    std::string line = "ostrel: " + escaped(root) + ": " + std::to_string(added) + (before > 0 ? " more" : "") +
                       (added == 1 ? " directory cannot" : " directories cannot") +
                       " be read by this user, so changes in " + (added == 1 ? "it" : "them") + " are not seen";
    // Only the first report names the folders and points to the group; later ones give the new
    // count.
    if (before > 0)
        return line + " (" + std::to_string(count) + " so far)";
    line += ": ";
    for (std::size_t i = 0; i < named.size(); ++i)
        line += (i > 0 ? ", " : "") + escaped(named[i]);
    if (count > named.size())
        line += " and " + std::to_string(count - named.size()) + " more";
    line += ". Members of the group ostrel see them through ostrel-watcher (sudo adduser $USER ostrel, then log "
            "out and in).";
    return line;
}

void LossNotices::report(const std::vector<DriveLosses>& drives)
{
    for (std::size_t i = 0; i < m_roots.size() && i < drives.size(); ++i) {
        const DriveLosses& drive = drives[i];
        const WatchLossCounts& now = drive.counts;
        Told& told = m_told[i];
        const std::string root = escaped(m_roots[i]);
        // When the rescans grew as well, the tree was read again, so only removals and renames are
        // lost.
        if (now.overflows > told.counts.overflows) {
            if (now.rescans > told.counts.rescans)
                std::fprintf(m_out,
                             "ostrel: %s: the kernel's queue of changes overflowed (%llu so far); the tree is "
                             "read again for what was created or written meanwhile, but what was removed or renamed "
                             "meanwhile cannot be told\n",
                             root.c_str(), number(now.overflows));
            else
                std::fprintf(m_out,
                             "ostrel: %s: the kernel's queue of changes overflowed (%llu so far); the changes "
                             "made meanwhile are lost\n",
                             root.c_str(), number(now.overflows));
        }
        // The blind notice is told when it begins and again when it ends, but not while the count
        // changes in between.
        if (now.blindDirectories > 0 && !told.blind) {
            std::fprintf(m_out, "%s\n",
                         blindLine(m_roots[i], now.blindDirectories, platform::directoryWatchLimit()).c_str());
            told.blind = true;
        } else if (now.blindDirectories == 0 && told.blind) {
            std::fprintf(m_out, "ostrel: %s: every directory is watched again\n", root.c_str());
            told.blind = false;
        }
        // Gives the rise since the last report together with the running total.
        if (const std::uint64_t unread = now.unreadDirectories - told.counts.unreadDirectories; unread > 0)
            std::fprintf(m_out,
                         "ostrel: %s: %llu %s before %s could be read (%llu so far); what was made in %s is not "
                         "known\n",
                         root.c_str(), number(unread), unread == 1 ? "directory went" : "directories went",
                         unread == 1 ? "it" : "they", number(now.unreadDirectories), unread == 1 ? "it" : "them");
        // Both the new count and the old one are passed, so the line can say how many more.
        if (now.unreadableDirectories > told.counts.unreadableDirectories)
            std::fprintf(m_out, "%s\n",
                         unreadableLine(m_roots[i], now.unreadableDirectories, told.counts.unreadableDirectories,
                                        drive.firstUnreadable)
                             .c_str());
        // Only the rise is printed, without a total.
        if (now.namesTooLong > told.counts.namesTooLong)
            std::fprintf(m_out, "ostrel: %s: %llu changes of names too long to be reported were left out\n",
                         root.c_str(), number(now.namesTooLong - told.counts.namesTooLong));
        if (const std::uint64_t dropped = now.droppedByHelper - told.counts.droppedByHelper; dropped > 0)
            std::fprintf(m_out,
                         "ostrel: %s: ostrel-watcher dropped %llu changes this program did not read in time (%llu so "
                         "far)\n",
                         root.c_str(), number(dropped), number(now.droppedByHelper));
        // Any rise in backend changes prints the current note once, however many changes came
        // since.
        if (now.backendChanges > told.counts.backendChanges)
            std::fprintf(m_out, "ostrel: %s: %s\n", root.c_str(), escaped(file::gui::dialogs::fileaccess::watchNoteText(drive.backendNote)).c_str());
        // Kept so that the next report tells only what comes after this one.
        told.counts = now;
    }
}

}  // namespace s::file::session
