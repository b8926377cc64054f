/*
 * Sorts the paths of log rows into what the file manager is asked for: planLocate splits them into
 * paths to show and folders to open, and foldersOf gives only folders. Both keep the order in
 * which items are first seen and drop empty or repeated items through addOnce.
 */
#include "view/Locating.h"

#include "view/LogFileName.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {
namespace {

void addOnce(std::vector<std::string>& list, std::string item)
{
    // Each lookup is a linear search. An empty folderOf result is dropped here, so a path with no
    // folder adds nothing.
    if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(std::move(item));
}

}  // namespace

LocatePlan planLocate(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& exists)
{
    LocatePlan plan;
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        if (exists(path)) {
            addOnce(plan.show, path);
            continue;
        }
        // A path that is gone falls back to its folder. If that folder is gone too, or folderOf
        // finds none, the path adds nothing to the plan.
        std::string folder = folderOf(path);
        if (!folder.empty() && exists(folder))
            addOnce(plan.openFolders, std::move(folder));
    }
    return plan;
}

std::vector<std::string> foldersOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> folders;
    for (const std::string& path : paths)
        addOnce(folders, folderOf(path));
    return folders;
}

}  // namespace s::file::gui::dialogs::fileaccess
