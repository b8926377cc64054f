#pragma once

#include "changelog/ChangeKind.h"
#include "platform/ChangeProcess.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

// One change of the generated mix.
struct GeneratedChange {
    std::int64_t time = 0;
    s::file::gui::dialogs::fileaccess::ChangeKind kind = s::file::gui::dialogs::fileaccess::ChangeKind::Created;
    std::string path;
    // For a rename: the new path (path is the old one).
    std::string to;
    std::int64_t size = -1;
    bool directory = false;
    s::platform::ProcessRef process;
};

// Changes as a busy desktop makes them, from a seed: a user's projects and their builds, browser
// and editor caches with hashed names, logs, package installs, downloads and temporary files;
// folders and programs by a skewed popularity, times over a span of days in bursts, names from a
// few common ones, numbered ones and unique hashes.
class RealisticChanges {
public:
    RealisticChanges(std::uint64_t seed, std::int64_t startMs, std::int64_t spanMs, std::uint64_t count);

    // False after the last one.
    bool next(GeneratedChange& change);

    // Folders (as query prefixes), programs' names and words that the mix holds, for queries.
    const std::vector<std::string>& projectFolders() const { return m_projects; }
    const std::vector<std::string>& programNames() const { return m_programNames; }

private:
    struct Place {
        std::string folder;
        // Which names it holds: 0 common, 1 numbered, 2 hashed.
        int naming = 0;
        int program = 0;
    };
    struct Program {
        std::string name;
        std::string exe;
        std::string user;
    };

    std::size_t pick(std::size_t count, double skew);
    std::string nameFor(const Place& place);
    s::platform::ProcessRef processFor(int program);

    std::mt19937_64 m_random;
    std::int64_t m_time;
    double m_meanGapMs;
    std::uint64_t m_left;
    std::vector<Place> m_places;
    std::vector<Program> m_programs;
    std::vector<std::string> m_programNames;
    std::vector<std::string> m_projects;
    std::vector<s::platform::ProcessRef> m_running;
    int m_nextPid = 1000;
    int m_burstLeft = 0;
};

}  // namespace bench
