#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace s::platform::linux_impl {

// The symbolic links of the program folders that lead to a program file of another name
// (sh to dash, vim to vim.basic through /etc/alternatives, python3 to python3.11).
//
// The kernel names a process after the path it was started by (comm: "sh"), while a start
// reported by fanotify names the file it opened ("dash"). For a file no such link leads to, the
// two are the same name; for one they lead to, the name it ran under cannot be told from the
// start alone.
class ProgramLinks {
public:
    // The folders a command is looked up in: the usual PATH of Debian, whatever the process's own.
    static const std::vector<std::string>& systemFolders();
    // What the links lead to is followed with the file system's own rules (realpath).
    explicit ProgramLinks(std::vector<std::string> folders = systemFolders());

    // Whether a link of the program folders with another name leads to a program file of this
    // name. Reads the folders again when one of them (or /etc/alternatives) changed, looking at
    // most once a second.
    bool hasOtherNames(std::string_view fileName);

    // The file name the command `name` runs when looked up in the folders (its links followed), or
    // empty when no folder holds it.
    static std::string programFileName(std::string_view name, const std::vector<std::string>& folders = systemFolders());

private:
    using Clock = std::chrono::steady_clock;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    // The change times of the folders (and of the alternatives' folder), to tell when to read again.
    std::vector<std::int64_t> stamps() const;
    void read();

    std::vector<std::string> m_folders;
    std::vector<std::int64_t> m_stamps;
    Clock::time_point m_looked{};
    bool m_read = false;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_reachedByOtherNames;
};

}  // namespace s::platform::linux_impl
