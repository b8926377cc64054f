#pragma once

#include <functional>
#include <string>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// What locating rows does: the paths that are still there are shown selected in the file
// manager, all in one request; for a path that is gone its folder is opened, when that is there.
struct LocatePlan {
    std::vector<std::string> show;
    std::vector<std::string> openFolders;
};

// Each folder once, in the order of the paths. exists tells whether a path is there now.
LocatePlan planLocate(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& exists);

// Without a file manager to show them: the folders of the paths to show, each once, for the
// desktop's handler (which is never given a file, since a handler could run it).
std::vector<std::string> foldersOf(const std::vector<std::string>& paths);

}  // namespace s::file::gui::dialogs::fileaccess
