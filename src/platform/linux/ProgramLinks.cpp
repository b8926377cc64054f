/*
 * Tells which program files are reached through a symbolic link of another name in the program
 * folders, and which file a command name runs. hasOtherNames keeps the set that read() fills and
 * rebuilds it only when stamps() differ from those of the last read, comparing them at most once
 * per kLookInterval; the first call always reads. programFileName is static and uses no cached
 * state: it follows the command's links in the folders it is given each time it is called.
 */
#include "platform/linux/ProgramLinks.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

constexpr const char* kAlternatives = "/etc/alternatives";
// Between two looks, hasOtherNames answers from the set as it stands, so a link made within this
// interval may not be seen yet.
constexpr auto kLookInterval = std::chrono::seconds(1);

// The part after the last slash, or the whole path when there is none; the view points into path,
// which must outlive it.
std::string_view fileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file path leads to, links followed; empty when it leads nowhere or to no regular file.
std::string targetOf(const std::string& path)
{
    // realpath follows every link and "." or ".." part; a dangling link or a loop fails here and
    // gives empty.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return {};
    struct stat attributes {};
    // Directories and device files count as leading nowhere, so "." and ".." entries of a folder
    // add nothing.
    if (::stat(resolved, &attributes) != 0 || !S_ISREG(attributes.st_mode))
        return {};
    return resolved;
}

}  // namespace

const std::vector<std::string>& ProgramLinks::systemFolders()
{
    static const std::vector<std::string> folders = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin",
                                                     "/sbin",           "/bin",           "/usr/games", "/usr/local/games"};
    return folders;
}

ProgramLinks::ProgramLinks(std::vector<std::string> folders) : m_folders(std::move(folders)) {}

// One stamp per folder, in the folders' order, then one for the alternatives; a change in any of
// them makes the vector differ from the last one.
std::vector<std::int64_t> ProgramLinks::stamps() const
{
    std::vector<std::int64_t> result;
    result.reserve(m_folders.size() + 1);
    const auto stampOf = [&result](const std::string& folder) {
        struct stat attributes {};
        // Modification time in nanoseconds, e.g. 2 s and 5 ns give 2000000005; a folder that
        // cannot be stat'd counts -1, so it appearing later also counts as a change.
        result.push_back(::stat(folder.c_str(), &attributes) == 0
                             ? attributes.st_mtim.tv_sec * 1000000000LL + attributes.st_mtim.tv_nsec
                             : -1);
    };
    for (const std::string& folder : m_folders)
        stampOf(folder);
    stampOf(kAlternatives);
    return result;
}

void ProgramLinks::read()
{
    // Cleared first, so that a link removed since the last read no longer counts.
    m_reachedByOtherNames.clear();
    // A folder reached twice (/bin is /usr/bin on most systems now) is read once.
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const std::string& folder : m_folders) {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat attributes {};
        // Device and inode tell a folder already read, and the first folder in the list that
        // reaches it is the one read.
        if (::fstat(descriptor, &attributes) != 0 || !seen.emplace(attributes.st_dev, attributes.st_ino).second) {
            ::close(descriptor);
            continue;
        }
        DIR* listing = ::fdopendir(descriptor);
        if (listing == nullptr) {
            ::close(descriptor);
            continue;
        }
        while (const dirent* entry = ::readdir(listing)) {
            // Some file systems leave the type DT_UNKNOWN, so those entries are followed too; a
            // plain file resolves to itself under its own name and adds nothing.
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            const std::string target = targetOf(folder + '/' + entry->d_name);
            const std::string_view targetName = fileNameOf(target);
            // E.g. /bin/sh leading to /usr/bin/dash adds "dash"; /usr/bin/vi leading through
            // /etc/alternatives to vim.basic adds "vim.basic".
            if (!target.empty() && targetName != entry->d_name)
                m_reachedByOtherNames.emplace(targetName);
        }
        ::closedir(listing);
    }
}

bool ProgramLinks::hasOtherNames(std::string_view fileName)
{
    const Clock::time_point now = Clock::now();
    if (!m_read || now - m_looked >= kLookInterval) {
        // Set even when nothing changed, so the next comparison of stamps waits another interval.
        m_looked = now;
        std::vector<std::int64_t> current = stamps();
        if (!m_read || current != m_stamps) {
            m_stamps = std::move(current);
            read();
            m_read = true;
        }
    }
    // The transparent Hash lets the view be looked up without building a std::string.
    return m_reachedByOtherNames.find(fileName) != m_reachedByOtherNames.end();
}

std::string ProgramLinks::programFileName(std::string_view name, const std::vector<std::string>& folders)
{
    // Only a bare command name is looked up; one with a slash is a path, not something the folders
    // hold.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return {};
    // The first folder that holds a link or file leading to a regular file wins, as a PATH lookup
    // would; a dangling one there is passed over.
    for (const std::string& folder : folders) {
        const std::string target = targetOf(folder + '/' + std::string(name));
        if (!target.empty())
            return std::string(fileNameOf(target));
    }
    return {};
}

}  // namespace s::platform::linux_impl
