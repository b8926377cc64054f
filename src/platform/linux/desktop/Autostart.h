#pragma once

#include "platform/DesktopServices.h"
#include "platform/Files.h"

#include <string>
#include <string_view>
#include <vector>

namespace s::platform {

// Starting a program with the user's session: an XDG autostart entry, the desktop file
// "<name>.desktop" in the "autostart" folder of the user's configuration folder.
//
// The entry's file for that name ('/' in the name becomes '-'); empty when the user has no
// configuration folder or the name makes no file name.
std::string autostartEntryPath(std::string_view name);
bool autostartEntryExists(std::string_view name);
// Writes the entry in one step (a reader sees the old file or the new one, never a part).
// EINVAL when the name makes no file name or the command cannot be written in an entry (not
// UTF-8, a NUL byte, an '=' in the executable's path); ENOENT without a configuration folder.
FileResult writeAutostartEntry(std::string_view name, const AutostartEntry& entry);
// Removes the entry; removing one that is not there succeeds.
FileResult removeAutostartEntry(std::string_view name);

// The Exec= value that runs the command: each argument quoted where the Desktop Entry rules
// need it, '%' doubled, then escaped as a string value. False when it cannot be written.
bool desktopExecValue(const std::vector<std::string>& command, std::string& value);
// A string value of a desktop entry, escaped (backslash, newline, tab, carriage return).
std::string desktopStringValue(std::string_view text);

}  // namespace s::platform
