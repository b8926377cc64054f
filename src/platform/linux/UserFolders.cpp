/*
 * Finds the user's home folder and the documents folder named in the XDG user-dirs file.
 * homeFolder takes HOME when it is an absolute path, else the home of the user's password entry.
 * documentsFolderIn parses the text of user-dirs.dirs on its own, which documentsFolder reads from
 * the configuration folder, falling back to home when the file cannot be read or names no usable
 * folder.
 */
#include "platform/linux/UserFolders.h"

#include "platform/Files.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace s::platform {

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // A HOME that is empty or relative is passed over for the password entry.
    if (home != nullptr && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r fails when the entry does not fit the buffer, and an empty path is returned.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string documentsFolderIn(std::string_view userDirs, const std::string& home)
{
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
    std::string found;
    while (!userDirs.empty()) {
        const std::size_t end = userDirs.find('\n');
        std::string_view line = userDirs.substr(0, end);
        // The last line is read even without a newline after it.
        userDirs = end == std::string_view::npos ? std::string_view() : userDirs.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // Leading blanks are passed over; anything that does not begin with the key is another
        // line.
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // The key must be followed by blanks and "=", so "XDG_DOCUMENTS_DIRX=..." is not taken.
        if (line.empty() || line.front() != '=')
            continue;
        line.remove_prefix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() != '"')
            continue;
        line.remove_prefix(1);
        // The value is "$HOME/..." or an absolute path; anything else is not taken.
        std::string value;
        // E.g. "$HOME/Docs" with home /home/u gives /home/u/Docs, "$HOME" alone gives home, and
        // "$HOMEx" is skipped.
        if (line.substr(0, 5) == "$HOME") {
            line.remove_prefix(5);
            if (!line.empty() && line.front() != '/' && line.front() != '"')
                continue;
            value = home;
        } else if (line.empty() || line.front() != '/') {
            continue;
        }
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            // A backslash keeps the next character as it is, so \" puts a quote into the path.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        // A value without its closing quote is skipped.
        if (!closed)
            continue;
        // Trailing slashes go, but a lone "/" stays.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // The last line that names the folder counts, as when the shell reads the file.
        found = std::move(value);
    }
    return found;
}

std::string documentsFolder()
{
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    const std::string config = configHome();
    std::string text;
    if (!config.empty() && readFile(config + "/user-dirs.dirs", text, nullptr, 1 << 20).ok()) {
        // An empty result means no line named a usable folder, and home is used instead.
        std::string folder = documentsFolderIn(text, home);
        if (!folder.empty())
            return folder;
    }
    return home;
}

}  // namespace s::platform
