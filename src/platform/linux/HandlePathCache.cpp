/*
 * Maps file handles to directory paths for one mount, keeping answers in a DirectoryCache behind a
 * small two-way set-associative front of recent lookups. resolve hashes the key, checks the two
 * ways of the set picked by the hash's top bits, and on a miss calls learn, which consults the map
 * and, failing that, asks the kernel through openHandle. A recent way holds a raw pointer into the
 * map, so erase and clear drop matching ways along with map entries. limitSize empties everything
 * once the map grows past its limit.
 */
#include "platform/linux/HandlePathCache.h"

#include "platform/linux/Descriptors.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace s::platform::linux_impl {

namespace {

// The name under which the directory `parent` holds the directory with these attributes.
bool nameIn(int parent, const struct stat& child, std::string& name)
{
    // Opened for reading because readdir needs a real read descriptor; parent may be an O_PATH
    // descriptor, as pathByParents passes it.
    const int listing = ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return false;
    // On success fdopendir owns listing and closedir closes it, so only this failure path closes
    // it directly.
    DIR* directory = ::fdopendir(listing);
    if (directory == nullptr) {
        ::close(listing);
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view entryName(entry->d_name);
        // d_ino alone is only a prefilter; the fstatat check below confirms device and inode
        // together, without following a symbolic link.
        if (entry->d_ino != child.st_ino || entryName == "." || entryName == "..")
            continue;
        struct stat attributes {};
        if (::fstatat(parent, entry->d_name, &attributes, AT_SYMLINK_NOFOLLOW) == 0 &&
            attributes.st_dev == child.st_dev && attributes.st_ino == child.st_ino) {
            name.assign(entryName);
            found = true;
            break;
        }
    }
    ::closedir(directory);
    // False when no entry matches, for instance when the child left the parent between the stat
    // and the scan.
    return found;
}

// The path of a directory deeper than the kernel names: the path of its nearest ancestor that
// it can name, then the names down from there, each looked up in its parent.
bool pathByParents(int descriptor, std::string& path)
{
    // Bounds the climb so a loop in the ".." links or an extremely deep tree cannot go on without
    // end.
    constexpr int kDeepest = 4096;
    std::vector<std::string> names;
    // An O_PATH copy, so the loop can close current at each step without touching the caller's
    // descriptor.
    int current = ::openat(descriptor, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; current >= 0 && depth < kDeepest; ++depth) {
        struct stat self {};
        // current is stat'ed before moving up because self is what nameIn looks for in the
        // parent's listing; a failed stat ends the walk with current at -1.
        const int parent = ::fstat(current, &self) == 0
                               ? ::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)
                               : -1;
        ::close(current);
        current = parent;
        std::string name;
        if (current < 0 || !nameIn(current, self, name))
            break;
        names.push_back(std::move(name));
        // Once an ancestor's path fits, names (deepest first) are appended from the top down:
        // names {c, b} below /a give /a/b/c.
        if (pathOfDescriptor(current, path)) {
            ::close(current);
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                // Keeps the root / from getting a doubled slash.
                if (path.back() != '/')
                    path.push_back('/');
                path.append(*it);
            }
            return true;
        }
        // Only ENAMETOOLONG means the ancestor is still too deep to name, so the climb goes on;
        // any other errno stops it.
        if (errno != ENAMETOOLONG)
            break;
    }
    closeQuietly(current);
    // Cleared so a partial result from a failed lookup is never returned.
    path.clear();
    return false;
}

}  // namespace

HandlePathCache::HandlePathCache(int mount, std::string root) : m_mount(mount), m_cache(std::move(root)) {}

std::uint64_t HandlePathCache::hashOf(std::string_view key)
{
    // Every byte counts (file systems place inode and generation numbers differently in their
    // handles), taken a word at a time.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    // Seeding with the length separates keys whose tails differ only by leading zero bytes, such
    // as "\0a" and "a", which pack to the same tail.
    std::uint64_t hash = key.size();
    std::size_t at = 0;
    // Written as a subtraction, which cannot overflow since at never exceeds the size.
    for (; key.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        // memcpy reads the unaligned bytes without undefined behaviour; the word takes the host's
        // byte order.
        std::memcpy(&word, key.data() + at, sizeof word);
        hash = (hash ^ word) * kMultiplier;
    }
    std::uint64_t tail = 0;
    // The 0 to 7 leftover bytes: a 4-byte half if there is one, then the last bytes shifted in
    // singly; a 14-byte key gives one word, one half, then two bytes.
    if (key.size() - at >= sizeof(std::uint32_t)) {
        std::uint32_t half = 0;
        std::memcpy(&half, key.data() + at, sizeof half);
        tail = half;
        at += sizeof half;
    }
    for (; at < key.size(); ++at)
        tail = (tail << 8) | static_cast<unsigned char>(key[at]);
    return (hash ^ tail) * kMultiplier;
}

HandlePathCache::Place HandlePathCache::resolve(std::string_view key)
{
    const std::uint64_t hash = hashOf(key);
    RecentSet& set = recentSet(hash);
    DirectoryCache::Entry* found = nullptr;
    for (std::size_t way = 0; way < kRecentWays; ++way) {
        const Recent& recent = set.ways[way];
        // The hash comparison rejects most mismatches before the string one; a null entry marks a
        // way that is empty or was erased.
        if (recent.entry != nullptr && recent.hash == hash && recent.key == key) {
            found = recent.entry;
            // The hit way becomes the newer one, so the other is replaced next; with two ways 1 -
            // way is the other.
            set.older = 1 - way;
            break;
        }
    }
    if (found == nullptr)
        found = learn(key, hash, set);
    // A stale map entry reports Stale even from the recent set; every other entry is Known, an
    // empty path included.
    return Place{found->stale ? Place::Stale : Place::Known, found};
}

DirectoryCache::Entry* HandlePathCache::learn(std::string_view key, std::uint64_t hash, RecentSet& set)
{
    DirectoryCache::Entry* found = m_cache.find(key);
    if (found == nullptr) {
        bool stale = false;
        // Every outcome is cached so the kernel is asked once: a named path, a stale mark when the
        // handle no longer opens or has no links, or an empty path for a directory that opens but
        // cannot be named; m_path is reused as scratch across lookups.
        if (openHandle(key, m_path, stale))
            found = &m_cache.insert(key, m_path);
        else if (stale)
            found = &m_cache.insertStale(key);
        else
            found = &m_cache.insert(key, std::string());
    }
    // The learned entry takes the older way, then the flip makes the other way the older, as a hit
    // does in resolve.
    Recent& recent = set.ways[set.older];
    recent.hash = hash;
    recent.key.assign(key);
    recent.entry = found;
    set.older = 1 - set.older;
    return found;
}

void HandlePathCache::insert(std::string_view key, std::string path)
{
    m_cache.insert(key, std::move(path));
}

void HandlePathCache::erase(std::string_view key)
{
    const std::uint64_t hash = hashOf(key);
    // Both ways are checked before the map entry goes, so no recent pointer is left aimed at it.
    for (Recent& recent : recentSet(hash).ways) {
        if (recent.entry != nullptr && recent.hash == hash && recent.key == key)
            recent.entry = nullptr;
    }
    m_cache.erase(key);
}

void HandlePathCache::clear()
{
    m_cache.clear();
    // forgetRecent is needed because the recent ways point into the emptied map.
    forgetRecent();
}

void HandlePathCache::forgetRecent()
{
    for (RecentSet& set : m_recent) {
        for (Recent& recent : set.ways)
            recent.entry = nullptr;
    }
}

void HandlePathCache::limitSize()
{
    // Past kLimit (65536 entries) the whole cache is dropped rather than single entries; later
    // lookups refill it from the kernel.
    if (m_cache.size() > kLimit)
        clear();
}

bool HandlePathCache::openHandle(std::string_view key, std::string& path, bool& stale) const
{
    stale = false;
    // O_PATH is enough: the descriptor is only stat'ed and named, never read.
    const int descriptor = openByHandle(m_mount, key, O_PATH | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // ESTALE and ENOENT mean the handle's directory is gone; any other error leaves stale
        // false, so learn caches an empty path.
        stale = errno == ESTALE || errno == ENOENT;
        return false;
    }
    struct stat attributes {};
    // A removed directory still opens while its inode lives on; it has no links left.
    const bool removed = ::fstat(descriptor, &attributes) == 0 && attributes.st_nlink == 0;
    // A path too long to name in one piece falls back to climbing the parents.
    const bool named =
        !removed && (pathOfDescriptor(descriptor, path) || (errno == ENAMETOOLONG && pathByParents(descriptor, path)));
    ::close(descriptor);
    // Set from removed even when naming failed, so a removed directory is Stale rather than
    // outside.
    stale = removed;
    return named;
}

}  // namespace s::platform::linux_impl
