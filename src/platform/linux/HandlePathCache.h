#pragma once

#include "platform/linux/DirectoryCache.h"

#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// The paths of the directories fanotify names by file handle, for one watched tree: asked of the
// kernel once (open_by_handle_at, then the path it gives the descriptor) and then kept, following
// the renames and removals the reader applies. The directory of the previous question is answered
// without hashing, since events come in runs of one directory.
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

    bool openHandle(std::string_view key, std::string& path, bool& stale) const;
    void forgetLast() { m_lastEntry = nullptr; }

    int m_mount;
    DirectoryCache m_cache;
    std::string m_lastKey;
    DirectoryCache::Entry* m_lastEntry = nullptr;
    std::string m_path;
};

}  // namespace s::platform::linux_impl
