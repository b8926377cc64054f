/*
 * Turns the directory handles that fanotify reports into folder paths. addFileSystem keeps one
 * open directory for each distinct file system id. folderOf opens a handle relative to that
 * directory, reads back its path and caches the result under the id and the handle together.
 */
#include "platform/linux/ExecutableFolders.h"

#include "platform/linux/Descriptors.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/statfs.h>

namespace s::platform::linux_impl {

// Closes the descriptor kept for each file system.
ExecutableFolders::~ExecutableFolders()
{
    for (const FileSystem& fileSystem : m_fileSystems)
        closeQuietly(fileSystem.descriptor);
}

void ExecutableFolders::addFileSystem(const char* path)
{
    // open_by_handle_at takes no O_PATH descriptor as the file system's.
    const int descriptor = ::open(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    struct statfs attributes {};
    // A path that cannot be opened or queried is skipped without a report.
    if (descriptor < 0 || ::fstatfs(descriptor, &attributes) != 0) {
        closeQuietly(descriptor);
        return;
    }
    std::uint64_t fsid = 0;
    // f_fsid is copied byte for byte into 64 bits so it can be compared as a number; the assertion
    // stops the build where the sizes differ.
    static_assert(sizeof attributes.f_fsid == sizeof fsid);
    std::memcpy(&fsid, &attributes.f_fsid, sizeof fsid);
    const bool known = std::any_of(m_fileSystems.begin(), m_fileSystems.end(),
                                   [fsid](const FileSystem& other) { return other.fsid == fsid; });
    // A further path on a file system already kept is closed, so each fsid keeps only its first
    // descriptor.
    if (known) {
        ::close(descriptor);
        return;
    }
    m_fileSystems.push_back(FileSystem{fsid, descriptor});
}

std::string_view ExecutableFolders::folderOf(std::uint64_t fsid, std::string_view key)
{
    // The key is the fsid's raw bytes followed by the handle bytes, so equal handles on different
    // file systems stay apart. m_key is reused so lookups do not allocate anew.
    m_key.assign(reinterpret_cast<const char*>(&fsid), sizeof fsid);
    m_key.append(key);
    if (const auto found = m_paths.find(m_key); found != m_paths.end())
        return found->second;
    std::string path;
    const auto fileSystem = std::find_if(m_fileSystems.begin(), m_fileSystems.end(),
                                         [fsid](const FileSystem& marked) { return marked.fsid == fsid; });
    // Failures are cached as well: an unknown fsid, a handle that cannot be opened or a descriptor
    // that cannot be named stores an empty path, and it is not retried until the cache is emptied.
    if (fileSystem != m_fileSystems.end()) {
        const int folder = openByHandle(fileSystem->descriptor, key, O_PATH | O_NONBLOCK | O_CLOEXEC);
        if (folder >= 0) {
            // A partly written path is cleared, so a failure caches an empty path.
            if (!pathOfDescriptor(folder, path))
                path.clear();
            ::close(folder);
        }
    }
    // A folder renamed since would keep its old path: a bounded cache is cleared now and then.
    if (m_paths.size() >= kLimit)
        m_paths.clear();
    // Once 1024 paths are held, the cache is emptied before the new path goes in. The returned
    // view points into the map.
    return m_paths.emplace(m_key, std::move(path)).first->second;
}

}  // namespace s::platform::linux_impl
