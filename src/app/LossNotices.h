#pragma once

#include "monitor/CDirectoryChangeWatcher.h"

#include <cstdio>
#include <string>
#include <vector>

namespace s::app {

// Tells the console's user, on standard error, when and where changes were lost: the kernel's
// queue overflowed (and whether the tree is read again), directories cannot be watched for the
// watch limit (once, with the setting that raises it, and again when all are watched), and
// directories went before they could be read; the helper serving a watch dropped changes this
// process did not read in time, or ended and inotify took over.
class LossNotices {
public:
    LossNotices(std::vector<std::string> roots, std::FILE* out);

    // Tells what changed since the last call.
    void report(const CDirectoryChangeWatcher& watcher);

    // The line for n directories of root left unwatched by the limit.
    static std::string blindLine(const std::string& root, std::uint64_t count, std::uint64_t limit);

private:
    struct Told {
        CDirectoryChangeWatcher::LossCounts counts;
        bool blind = false;
    };

    std::vector<std::string> m_roots;
    std::vector<Told> m_told;
    std::FILE* m_out;
};

}  // namespace s::app
