#include "view/LogFileName.h"

#include "changelog/PathParts.h"

#include <cstdio>

namespace s::file::gui::dialogs::fileaccess {

std::string proposedLogFileName(const platform::LocalTime& now)
{
    char name[64];
    std::snprintf(name, sizeof name, "LOG-%02d%02d%02d-%02d%02d.htm", now.year % 100, now.month, now.day, now.hour,
                  now.minute);
    return name;
}

std::string logTitleOf(std::string_view path)
{
    PathParts parts;
    if (!splitPath(path, parts))
        return std::string(path);
    return std::string(path.substr(parts.nameOffset, parts.extensionOffset));
}

std::string folderOf(std::string_view path)
{
    PathParts parts;
    if (!splitPath(path, parts))
        return {};
    return std::string(path.substr(0, parts.folderLength));
}

std::string defaultLogFolderIn(std::string_view documentsFolder)
{
    std::string folder(documentsFolder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder != "/")
        folder += '/';
    folder += "Ostrel Logs";
    return folder;
}

}  // namespace s::file::gui::dialogs::fileaccess
