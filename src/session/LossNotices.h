#pragma once

#include "session/DriveLosses.h"

#include <cstdio>
#include <string>
#include <vector>

namespace s::file::session {

// Tells the user, on standard error (in the window as in the console), when and where changes
// were lost: the kernel's queue overflowed (and whether the tree is read again), directories
// cannot be watched for the watch limit (once, with the setting that raises it, and again when
// all are watched), directories went before they could be read, directories this user cannot
// read (the first ones named, and how to see them); the helper serving a watch dropped changes
// this process did not read in time, or ended and inotify took over.
class LossNotices {
public:
    LossNotices(std::vector<std::string> roots, std::FILE* out);

    // Tells what changed since the last call, from what each root's watch lost (in the roots'
    // order).
    void report(const std::vector<DriveLosses>& drives);

    // The line for n directories of root left unwatched by the limit.
    static std::string blindLine(const std::string& root, std::uint64_t count, std::uint64_t limit);
    // The line for count directories of root this user cannot read, of which `named` are the first
    // ones; `before` of them were told already (the names only the first time).
    static std::string unreadableLine(const std::string& root, std::uint64_t count, std::uint64_t before,
                                      const std::vector<std::string>& named);

private:
    struct Told {
        WatchLossCounts counts;
        bool blind = false;
    };

    std::vector<std::string> m_roots;
    std::vector<Told> m_told;
    std::FILE* m_out;
};

}  // namespace s::file::session
