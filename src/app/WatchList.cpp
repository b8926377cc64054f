/*
 * Turns the given directories into the roots to watch. Each is made absolute and lexically
 * normalised, and repeats are dropped, keeping the order first seen. A root for which another
 * existing root matches through isUnderRoot is then dropped, with a note on report when report is
 * not null. rootsToWatch uses this list when directories were given, and otherwise the mount
 * points fixedDrives lists.
 */
#include "app/WatchList.h"

#include "access/FixedDrives.h"
#include "app/ConsoleText.h"
#include "changelog/ChangeFilters.h"
#include "platform/Files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace s::app {

namespace {

// std::filesystem::absolute is called with an error_code, so it does not throw; on failure the
// path is used as given. lexically_normal keeps a trailing separator ("/tmp/x/../y/" becomes
// "/tmp/y/"), which the loop then strips to "/tmp/y".
std::string normalised(const std::string& directory)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(directory, error);
    if (error)
        path = directory;
    std::string text = path.lexically_normal().string();
    // The size check keeps a lone "/" as the root itself instead of emptying it.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

std::vector<std::string> watchListOf(const std::vector<std::string>& given, std::FILE* report)
{
    std::vector<std::string> roots;
    for (const std::string& directory : given) {
        std::string root = normalised(directory);
        // The search is linear; two spellings that normalise alike ("/a/b" and "/a/./b/") give one
        // root.
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(std::move(root));
    }
    std::vector<std::string> kept;
    for (const std::string& root : roots) {
        const platform::FileStamp inner = platform::fileStamp(root);
        // If this root does not exist yet, any existing match counts. If it does exist, the match
        // must also be on the same device, so a root on another mount keeps its own watch.
        const auto outer = std::find_if(roots.begin(), roots.end(), [&](const std::string& other) {
            if (other == root || !file::gui::dialogs::fileaccess::isUnderRoot(other, root))
                return false;
            const platform::FileStamp stamp = platform::fileStamp(other);
            // One not there yet is watched from when it comes by the watch of the other as well.
            return stamp.exists && (!inner.exists || stamp.device == inner.device);
        });
        // When report is null the dropped root goes without a note.
        if (outer == roots.end()) {
            kept.push_back(root);
        } else if (report != nullptr) {
            std::fprintf(report, "ostrel: %s is watched as part of %s\n", escaped(root).c_str(), escaped(*outer).c_str());
        }
    }
    return kept;
}

std::vector<std::string> rootsToWatch(const std::vector<std::string>& given, std::FILE* report)
{
    // Only the --watch directories are normalised and deduplicated; the mount points are taken as
    // listed.
    if (!given.empty())
        return watchListOf(given, report);
    namespace fa = file::gui::dialogs::fileaccess;
    const fa::FixedDriveList& list = fa::fixedDrives();
    if (list.error != 0)
        std::fprintf(report, "ostrel: cannot read the mount table /proc/self/mountinfo (system error %d)\n", list.error);
    std::vector<std::string> roots;
    // The drives are copied whatever list.error says, so a failed read gives whatever list.drives
    // holds.
    for (const platform::FixedDrive& drive : list.drives)
        roots.push_back(drive.mountPoint);
    return roots;
}

}  // namespace s::app
