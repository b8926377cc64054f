/*
 * Keeps, for one watched tree, each key's current path and where its part relative to the root
 * starts. Paths are compared only on whole components, and renames rewrite every live path at or
 * below the old name.
 */
#include "platform/linux/DirectoryCache.h"

namespace s::platform::linux_impl {

DirectoryCache::DirectoryCache(std::string root) : m_root(std::move(root)) {}

bool DirectoryCache::isAtOrBelow(std::string_view path, std::string_view prefix)
{
    if (path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    // "/a/b/c" lies below "/a/b" but "/a/bc" does not; a prefix ending in '/', such as "/",
    // matches any path that starts with it.
    return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

int DirectoryCache::relativeStartOf(std::string_view path) const
{
    if (!isAtOrBelow(path, m_root))
        return -1;
    if (path.size() == m_root.size())
        return static_cast<int>(path.size());
    // For root "/w", path "/w/x" starts its relative part at 3; the root itself starts at its own
    // size, so its relative part is empty.
    return static_cast<int>(m_root.back() == '/' ? m_root.size() : m_root.size() + 1);
}

DirectoryCache::Entry* DirectoryCache::find(std::string_view key)
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

DirectoryCache::Entry& DirectoryCache::insert(std::string_view key, std::string path)
{
    // An existing key is overwritten and marked live again, with its relative start recomputed
    // from the new path.
    auto [it, added] = m_entries.try_emplace(std::string(key));
    Entry& entry = it->second;
    entry.relativeStart = relativeStartOf(path);
    entry.path = std::move(path);
    entry.stale = false;
    return entry;
}

DirectoryCache::Entry& DirectoryCache::insertStale(std::string_view key)
{
    auto [it, added] = m_entries.try_emplace(std::string(key));
    // A stale entry keeps no path and counts as outside the tree.
    it->second = Entry{{}, -1, true};
    return it->second;
}

void DirectoryCache::erase(std::string_view key)
{
    const auto found = m_entries.find(key);
    if (found != m_entries.end())
        m_entries.erase(found);
}

// With from "/a" and to "/z/q", "/a/b" becomes "/z/q/b"; stale entries are skipped.
void DirectoryCache::rename(std::string_view from, std::string_view to)
{
    if (from.empty() || from == to)
        return;
    const std::string source(from);
    for (auto& [key, entry] : m_entries) {
        if (entry.stale || !isAtOrBelow(entry.path, source))
            continue;
        entry.path.replace(0, source.size(), to);
        // Recomputed because a rename may carry a path into the tree or out of it.
        entry.relativeStart = relativeStartOf(entry.path);
    }
}

}  // namespace s::platform::linux_impl
