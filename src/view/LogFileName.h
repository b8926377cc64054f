#pragma once

#include "platform/SystemClock.h"

#include <functional>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

// The name proposed for a saved log: "LOG-", the year modulo 100, month and day, "-", hour and
// minute, each number with two digits, then ".htm" (LOG-YYMMDD-HHMM.htm).
std::string proposedLogFileName(const platform::LocalTime& now);

// The save dialog's title from the Save Log button's caption: without the padding (spaces and
// no-break spaces) the caption has around it on the button.
std::string saveDialogTitle(std::string_view buttonCaption);

// The title of a saved log: the chosen file's name without its extension.
std::string logTitleOf(std::string_view path);

// The folder of a chosen file, without a trailing '/' ("/" for a file in the root); empty for a
// path that names no file in a folder.
std::string folderOf(std::string_view path);

// The path in the folder for a log of that name that no file takes yet: the name itself, else
// the name with "-2", "-3" ... before its extension (LOG-YYMMDD-HHMM-2.htm). Empty when every
// try up to 1000 is taken.
std::string unusedLogPath(std::string_view folder, std::string_view fileName,
                          const std::function<bool(const std::string&)>& taken);

// Where logs are saved unless the user chose another folder: "Ostrel Logs" in the user's
// documents folder.
std::string defaultLogFolderIn(std::string_view documentsFolder);

}  // namespace s::file::gui::dialogs::fileaccess
