#pragma once

#include "platform/linux/InotifyWatchTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform::linux_impl {

class ChangeOutput;

// One inotify instance with a watch on every directory of a tree, the tree of those watches,
// and the ways to reach the tree's directories by path. Mount points below the top are not
// entered. Directories are watched through an open descriptor (/proc/self/fd/N), so that a
// rename between opening and watching cannot make the watch land on another directory.
class InotifyWatches {
public:
    using Node = InotifyWatchTree::Node;

    InotifyWatches(std::string root, ChangeOutput& output);
    ~InotifyWatches();
    InotifyWatches(const InotifyWatches&) = delete;
    InotifyWatches& operator=(const InotifyWatches&) = delete;

    // Makes the instance and watches the top. Returns 0 or the system error code; when the top
    // cannot be watched the instance stays.
    int open();
    // Watches the top again after unwatchAll (it went and is back). Returns 0 or the error code.
    int watchTop();
    int descriptor() const { return m_inotify; }
    const std::string& root() const { return m_root; }
    InotifyWatchTree& tree() { return m_tree; }
    const InotifyWatchTree& tree() const { return m_tree; }

    enum class Outcome {
        // A watch the tree does not know yet.
        New,
        // The directory is watched already, by the node of that key.
        Known,
        // The limit of watches is reached: the directory cannot be watched.
        Limit,
        // It cannot be watched for another reason (errno tells), or it lies on another mount.
        Failed,
    };
    struct Watch {
        Outcome outcome = Outcome::Failed;
        int key = -1;
        std::uint64_t inode = 0;
    };
    // Watches the open directory, found as name in the directory at relative. A directory that
    // cannot be read is named in a notice; one on another mount is not watched.
    Watch watch(int descriptor, std::string_view relative, std::string_view name);
    // Removes the kernel's watches of these keys (blind keys have none).
    void unwatch(const std::vector<int>& keys);
    // Every watch, ancestors' included: the watched directory went away.
    void unwatchAll();

    // Opens the directory at relative (below the root) for reading; -1 with errno set.
    // followLast: a symbolic link as the last component is followed (only for the top).
    int openDirectory(std::string_view relative, bool followLast);
    // Opens the directory of node; -1 with errno when its path does not lead to it now (a
    // rename not read yet, ESTALE) or it cannot be opened.
    int openNode(const Node& node);

    // Whether key is a watch on an ancestor of the top (kept for their moves).
    bool isAncestorWatch(int key) const;
    // The watched directory joined with relative and name (either may be empty).
    const std::string& fullPath(std::string_view relative, std::string_view name);
    const std::string& relativePath(const Node* node) { return m_tree.relativePath(node, m_relative); }

private:
    // Whether the open directory lies on the top's mount; also gives its inode.
    bool onTopMount(int descriptor, std::uint64_t& inode) const;
    void watchAncestors(int top);

    std::string m_root;
    ChangeOutput& m_output;
    int m_inotify = -1;
    bool m_useProcPaths = true;
    bool m_haveMountId = false;
    std::uint64_t m_mountId = 0;
    std::uint64_t m_device = 0;
    InotifyWatchTree m_tree;
    // Watches on the ancestors of the watched directory, for their moves.
    std::vector<int> m_ancestors;
    std::string m_relative;
    std::string m_path;
};

}  // namespace s::platform::linux_impl
