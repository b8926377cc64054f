#pragma once

#include <cstdint>

namespace s::history {

// How much history is kept. The oldest changes go first, a span (at most a few thousand
// changes) at a time, when the file's pages in use pass the size bound or the changes are older
// than the age bound.
struct Retention {
    // 1 GiB: tens of millions of changes, weeks of a busy desktop, and a small share of a disk.
    static constexpr std::int64_t kDefaultMaxBytes = std::int64_t{1} << 30;
    // 30 days: what "what changed last month" needs, and no older traces of the user's files.
    static constexpr std::int64_t kDefaultMaxAgeMs = std::int64_t{30} * 24 * 3600 * 1000;
    // Below this the file cannot hold its own tables and a day's changes usefully.
    static constexpr std::int64_t kLeastMaxBytes = std::int64_t{1} << 20;

    std::int64_t maxBytes = kDefaultMaxBytes;
    // 0: kept whatever their age.
    std::int64_t maxAgeMs = kDefaultMaxAgeMs;
};

}  // namespace s::history
