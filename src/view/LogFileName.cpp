/*
 * Builds the strings used when saving a log: the proposed file name, the save dialog's title, a
 * saved log's title, a chosen file's folder, the first free path in a folder and the default log
 * folder. Each is a plain string function. unusedLogPath asks the caller's taken callback about
 * each candidate path in turn.
 */
#include "view/LogFileName.h"

#include "changelog/PathParts.h"

#include <cstdio>

namespace s::file::gui::dialogs::fileaccess {

std::string proposedLogFileName(const platform::LocalTime& now)
{
    char name[64];
    // Each field is zero-padded to two digits, so month 3 and minute 5 come out as "03" and "05".
    std::snprintf(name, sizeof name, "LOG-%02d%02d%02d-%02d%02d.htm", now.year % 100, now.month, now.day, now.hour,
                  now.minute);
    return name;
}

std::string saveDialogTitle(std::string_view buttonCaption)
{
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    std::string_view title = buttonCaption;
    // Repeats until a pass removes nothing, so padding made of spaces, tabs and no-break spaces in
    // any mix is stripped from both ends. For example, a space, a no-break space and a tab before
    // the caption all go.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view pad : {std::string_view(" "), std::string_view("\t"), kNoBreakSpace}) {
            if (title.starts_with(pad)) {
                title.remove_prefix(pad.size());
                trimmed = true;
            }
            if (title.ends_with(pad)) {
                title.remove_suffix(pad.size());
                trimmed = true;
            }
        }
    }
    return std::string(title);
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

std::string unusedLogPath(std::string_view folder, std::string_view fileName,
                          const std::function<bool(const std::string&)>& taken)
{
    std::string prefix(folder);
    // An empty folder gives the prefix "/".
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    // The last dot splits the name, so "a.b.htm" keeps the stem "a.b". With no dot, the number
    // goes at the end of the name.
    const std::size_t dot = fileName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
    // Folder "/d" and name "LOG.htm" try "/d/LOG.htm", then "/d/LOG-2.htm", and so on up to
    // "/d/LOG-1000.htm".
    for (int number = 1; number <= 1000; ++number) {
        std::string path = prefix;
        path += stem;
        if (number > 1)
            path += "-" + std::to_string(number);
        path += extension;
        if (!taken(path))
            return path;
    }
    return {};
}

std::string defaultLogFolderIn(std::string_view documentsFolder)
{
    std::string folder(documentsFolder);
    // Trailing slashes are dropped but a lone "/" is kept, so "/d/" gives "/d/Ostrel Logs" and "/"
    // gives "/Ostrel Logs".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder != "/")
        folder += '/';
    folder += "Ostrel Logs";
    return folder;
}

}  // namespace s::file::gui::dialogs::fileaccess
