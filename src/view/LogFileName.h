#pragma once

#include "platform/SystemClock.h"

#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The name proposed for a saved log: "LOG-", the year modulo 100, month and day, "-", hour and
// minute, each number with two digits, then ".htm" (LOG-YYMMDD-HHMM.htm).
std::string proposedLogFileName(const platform::LocalTime& now);

// The title of a saved log: the chosen file's name without its extension.
std::string logTitleOf(std::string_view path);

// The folder of a chosen file, without a trailing '/' ("/" for a file in the root); empty for a
// path that names no file in a folder.
std::string folderOf(std::string_view path);

// Where logs are saved unless the user chose another folder: "Ostrel Logs" in the user's
// documents folder.
std::string defaultLogFolderIn(std::string_view documentsFolder);

}  // namespace s::file::gui::dialogs::fileaccess
