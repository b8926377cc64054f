#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace s::platform::linux_impl {

// The folders programs are started from, named from the directory handles of fanotify's program
// starts (FAN_OPEN_EXEC), on each file system the starts are marked on. The paths are kept: programs
// come from a few folders. So a program that ended before it could be looked at in /proc still
// has its executable's path.
class ExecutableFolders {
public:
    ExecutableFolders() = default;
    ~ExecutableFolders();
    ExecutableFolders(const ExecutableFolders&) = delete;
    ExecutableFolders& operator=(const ExecutableFolders&) = delete;

    // A marked file system, by a folder on it: kept open to open its handles.
    void addFileSystem(const char* path);
    // The path of the folder a handle names on the file system fsid, or empty when it cannot be
    // named. The view lasts until the next call.
    std::string_view folderOf(std::uint64_t fsid, std::string_view key);

private:
    static constexpr std::size_t kLimit = 1024;

    struct FileSystem {
        std::uint64_t fsid = 0;
        int descriptor = -1;
    };

    std::vector<FileSystem> m_fileSystems;
    // The file system's id and the handle's key, side by side: the folder's path (empty: none).
    std::unordered_map<std::string, std::string> m_paths;
    std::string m_key;
};

}  // namespace s::platform::linux_impl
