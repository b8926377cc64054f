#pragma once

#include "platform/ChangeProcess.h"
#include "platform/SystemClock.h"

#include <cstdint>
#include <string>

namespace s::file::gui::dialogs::fileaccess {

// The Time cell: local time as "Mon D  HH:MM SS" (English month names, the day unpadded).
std::string formatTime(std::int64_t milliseconds);
// The same of a converted time. Without a valid month (a time the system could not convert has
// every field 0) the month and its space are left out.
std::string formatTime(const platform::LocalTime& time);

// The Size cell: the largest non-zero 1024-unit up to TB with two decimals below 10, one below
// 100 and none above ("1.50 KB", "15.5 KB", "150 KB"), or the bytes ("999 B"); "-" for an
// unknown (negative) size and the empty text for -2. Units above TB wrap.
std::string formatSize(std::int64_t bytes);

// What names a process's program: its name, or, when the name it ran under is not known (it
// ended before it could be read, and links of other names lead to its file), its executable's path.
std::string_view programText(const platform::ProcessInfo& process);

// The process as the console and the copy write it: "name[pid]" ("[pid]" for a process that ended
// before it could be named, "/usr/bin/dash[pid]" for one known by its executable only); empty when
// no process is known. Raw bytes: the caller escapes.
std::string formatProcess(const platform::ProcessInfo* process);

}  // namespace s::file::gui::dialogs::fileaccess
