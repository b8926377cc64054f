#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace s::platform::linux_impl {

// What the events read since a moment named, for the look at the tree after a loss: a
// directory's key and a name, hashed together, with what the events said of it.
class NamesSeen {
public:
    enum Said : std::uint8_t { kAdded = 1, kModified = 2, kOther = 4 };

    static std::uint64_t keyOf(int directory, std::string_view name);
    void note(int directory, std::string_view name, Said said);
    // Names noted from now on came from a read of events that ended at `time` (file clock): the
    // changes they name were made at that time or before.
    void startRead(std::int64_t time);
    // Forgets the names of reads that ended before `time`. File times are as coarse as that clock,
    // so names from a read that ended within the same tick stay: their changes may bear `time`.
    void forgetBefore(std::int64_t time);
    // Forgets everything noted.
    void clear();
    // Sorted for lookups, merged with what another one noted.
    void merge(const NamesSeen& other);
    void sort();
    // What was said of the name (0: nothing). Only after sort().
    std::uint8_t said(int directory, std::string_view name) const;
    // Too many names were noted to keep them all: every lookup answers nothing.
    bool incomplete() const { return m_incomplete; }

private:
    static constexpr std::size_t kLimit = 1 << 20;
    struct Entry {
        std::uint64_t key;
        std::uint8_t said;
    };
    std::vector<Entry> m_entries;
    bool m_incomplete = false;
    // The newest read's time, and where the names of reads that ended at that time begin.
    std::int64_t m_newestReadAt = 0;
    std::size_t m_newestReadFirst = 0;
};

// A stretch of time in which changes of a tree may have been lost: its file times (nanoseconds
// since 1970, as ctime and btime count) and the names the events read in it named.
struct LossWindow {
    std::int64_t from = 0;
    std::int64_t until = 0;
    NamesSeen seen;
    // The look at the tree this window belongs to (see InotifyWatchTree::Node::generation).
    unsigned generation = 0;
};

}  // namespace s::platform::linux_impl
