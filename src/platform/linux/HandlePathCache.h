#pragma once

#include "platform/linux/DirectoryCache.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// The paths of the directories fanotify names by file handle, for one watched tree: asked of the
// kernel once (open_by_handle_at, then the path it gives the descriptor) and then kept, following
// the renames and removals the reader applies. The directories of the latest questions are answered
// without the map, since events come in runs of one directory or take turns among a few.
class HandlePathCache {
public:
    // Where a handle's directory is.
    struct Place {
        enum Kind { Known, Stale } kind = Known;
        const DirectoryCache::Entry* entry = nullptr;
        bool inside() const { return kind == Known && entry->inside(); }
    };

    // mount: an open descriptor on the watched file system (kept open by the caller); root: the
    // watched directory's path as the kernel names it.
    HandlePathCache(int mount, std::string root);

    // The directory's place. A directory that can no longer be opened, or has no links left, is
    // Stale; one that cannot be named is known as lying outside (an empty path) and not asked
    // again.
    Place resolve(std::string_view key);

    // What the event stream tells: a directory made at path, moved, gone.
    void insert(std::string_view key, std::string path);
    void erase(std::string_view key);
    // Every cached path equal to from or below it now lies at the same place below to.
    void rename(std::string_view from, std::string_view to) { m_cache.rename(from, to); }
    // Forgets everything (renames may have been missed).
    void clear();
    // Forgets everything when the cache has grown past its limit.
    void limitSize();

    // -1 when path is not the watched directory or below it, else where its relative part starts.
    int relativeStartOf(std::string_view path) const { return m_cache.relativeStartOf(path); }

private:
    static constexpr std::size_t kLimit = 65536;
    static constexpr unsigned kRecentSetBits = 6;
    static constexpr std::size_t kRecentWays = 2;
    static_assert(kRecentWays == 2, "the way asked for less lately is the other one");

    // A directory asked for lately, in the set its key hashes to. The map's entries stay where
    // they are until they are erased, so the pointer holds until then.
    struct Recent {
        std::uint64_t hash = 0;
        std::string key;
        DirectoryCache::Entry* entry = nullptr;
    };
    struct RecentSet {
        std::array<Recent, kRecentWays> ways;
        // The way to fill next: of the two, the one asked for less lately.
        std::size_t older = 0;
    };

    static std::uint64_t hashOf(std::string_view key);
    RecentSet& recentSet(std::uint64_t hash) { return m_recent[hash >> (64 - kRecentSetBits)]; }
    // A directory not among the recent ones: from the map, else asked of the kernel; it becomes
    // a recent one in place of the older of its set.
    [[gnu::noinline]] DirectoryCache::Entry* learn(std::string_view key, std::uint64_t hash, RecentSet& set);
    bool openHandle(std::string_view key, std::string& path, bool& stale) const;
    void forgetRecent();

    int m_mount;
    DirectoryCache m_cache;
    std::array<RecentSet, std::size_t{1} << kRecentSetBits> m_recent;
    std::string m_path;
};

}  // namespace s::platform::linux_impl
