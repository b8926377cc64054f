// Naming the folders of program starts from their handles, as fanotify gives them.
#include "platform/linux/ExecutableFolders.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using s::platform::linux_impl::ExecutableFolders;

// The handle of path as fanotify's key (its type, then its bytes) and its file system's id.
bool handleOf(const std::string& path, std::string& key, std::uint64_t& fsid)
{
    // Room for the header and the largest handle, aligned so the cast to file_handle below is
    // valid.
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(storage);
    // name_to_handle_at reads the buffer's capacity from handle_bytes and replaces it with the
    // handle's real size.
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    struct statfs attributes {};
    if (::name_to_handle_at(AT_FDCWD, path.c_str(), handle, &mount, 0) != 0 || ::statfs(path.c_str(), &attributes) != 0)
        return false;
    // The key is the handle type's int bytes followed by handle_bytes bytes of f_handle, the form
    // that folderOf is given.
    key.assign(reinterpret_cast<const char*>(&handle->handle_type), sizeof(int));
    key.append(reinterpret_cast<const char*>(handle->f_handle), handle->handle_bytes);
    // f_fsid is copied bytewise into 64 bits, the form in which folderOf takes the file system id.
    std::memcpy(&fsid, &attributes.f_fsid, sizeof fsid);
    return true;
}

TEST(ExecutableFolders, AFolderIsNamedFromItsHandleOnAMarkedFileSystemOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "opening a handle needs CAP_DAC_READ_SEARCH; run the tests as root to cover it";
    s::testing::TempFolder temporary;
    std::filesystem::create_directory(temporary.path() / "bin");
    const std::string folder = std::filesystem::canonical(temporary.path() / "bin").string();
    std::string key;
    std::uint64_t fsid = 0;
    if (!handleOf(folder, key, fsid))
        GTEST_SKIP() << "this file system gives no handles";

    ExecutableFolders unmarked;
    EXPECT_EQ(unmarked.folderOf(fsid, key), "") << "its file system is not marked";
    ExecutableFolders folders;
    folders.addFileSystem(temporary.string().c_str());
    // Adding the same file system twice must leave lookups working.
    folders.addFileSystem(temporary.string().c_str());
    EXPECT_EQ(folders.folderOf(fsid, key), folder);
    EXPECT_EQ(folders.folderOf(fsid, key), folder) << "kept";
    EXPECT_EQ(folders.folderOf(fsid + 1, key), "") << "another file system's handle";
    // Two bytes are fewer than the handle type's own four, so no handle can be read from them.
    EXPECT_EQ(folders.folderOf(fsid, key.substr(0, 2)), "") << "no handle";
    EXPECT_EQ(folders.folderOf(fsid, std::string(key.size(), '\xff')), "") << "a handle of nothing";
}

}  // namespace
