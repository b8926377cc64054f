/*
 * Writes, checks for and removes the user's autostart desktop entry for a name. The name maps to a
 * file name, and the file name to a path in the configuration folder's autostart folder. The
 * command becomes an Exec line: each argument is quoted as the Desktop Entry rules need, and the
 * whole line is then escaped as a string value. The entry text is assembled in memory and passed
 * to writeFileDurably in one call.
 */
#include "platform/linux/desktop/Autostart.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace s::platform {

namespace {

// The characters that make an argument need quotes (the freedesktop Desktop Entry format, "The Exec key").
bool isReserved(char c)
{
    // strchr also matches the terminating NUL, so a NUL byte would count as reserved;
    // desktopExecValue refuses NUL bytes before it asks.
    return std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr;
}

bool isValidUtf8(std::string_view text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != FALSE;
}

// Every '/' becomes '-', so "a/b" gives "a-b.desktop". A name that is empty, "." or "..", or that
// holds a NUL, gives an empty result.
std::string entryFileName(std::string_view name)
{
    std::string file(name);
    for (char& c : file) {
        if (c == '/')
            c = '-';
    }
    if (file.empty() || file == "." || file == ".." || file.find('\0') != std::string::npos)
        return {};
    return file + ".desktop";
}

}  // namespace

std::string desktopStringValue(std::string_view text)
{
    std::string value;
    value.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    return value;
}

bool desktopExecValue(const std::vector<std::string>& command, std::string& value)
{
    // An empty executable, or one whose path holds '=', is refused, since the Exec key does not
    // allow '=' in the program.
    if (command.empty() || command.front().empty() || command.front().find('=') != std::string::npos)
        return false;
    std::string line;
    for (const std::string& argument : command) {
        if (argument.find('\0') != std::string::npos || !isValidUtf8(argument))
            return false;
        if (!line.empty())
            line += ' ';
        // An empty argument is quoted so that it still appears as "" and keeps its place among the
        // arguments.
        bool quote = argument.empty();
        for (char c : argument)
            quote = quote || isReserved(c);
        if (quote)
            line += '"';
        for (char c : argument) {
            // Inside quotes only these four characters take a backslash. '%' is doubled whether
            // quoted or not, because the Exec key reads '%' as a field code. Example: the argument
            // 50% off becomes "50%% off".
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
                line += '\\';
            if (c == '%')
                line += '%';
            line += c;
        }
        if (quote)
            line += '"';
    }
    // The string value's escapes are undone before the quoting is read, so backslashes double
    // again here.
    value = desktopStringValue(line);
    return true;
}

std::string autostartEntryPath(std::string_view name)
{
    const std::string config = configHome();
    const std::string file = entryFileName(name);
    if (config.empty() || file.empty())
        return {};
    return config + "/autostart/" + file;
}

bool autostartEntryExists(std::string_view name)
{
    const std::string path = autostartEntryPath(name);
    return !path.empty() && fileExists(path);
}

FileResult writeAutostartEntry(std::string_view name, const AutostartEntry& entry)
{
    if (entryFileName(name).empty())
        return {EINVAL};
    const std::string path = autostartEntryPath(name);
    if (path.empty())
        return {ENOENT};
    std::vector<std::string> command{entry.executable};
    command.insert(command.end(), entry.arguments.begin(), entry.arguments.end());
    std::string exec;
    // The executable must be an absolute path, and the display name valid UTF-8.
    if (entry.executable.empty() || entry.executable.front() != '/' || !desktopExecValue(command, exec) ||
        !isValidUtf8(entry.name))
        return {EINVAL};
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + desktopStringValue(entry.name) +
                       "\nExec=" + exec + "\n";
    // A working folder that is not UTF-8 or holds a NUL is simply left out; the entry is still
    // written, without Path=.
    if (!entry.workingFolder.empty() && isValidUtf8(entry.workingFolder) &&
        entry.workingFolder.find('\0') == std::string::npos)
        text += "Path=" + desktopStringValue(entry.workingFolder) + "\n";
    text += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    return writeFileDurably(path, text);
}

FileResult removeAutostartEntry(std::string_view name)
{
    const std::string path = autostartEntryPath(name);
    if (path.empty())
        return {ENOENT};
    // A missing file counts as removed, so removing twice succeeds.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return {errno};
    return {};
}

}  // namespace s::platform
