/*
 * Owns the inotify descriptor and the watch tree, and adds every watch through one path. open
 * creates the descriptor and watches the top directory, recording its mount so that watch can
 * refuse directories on other mounts. When /proc/self/fd is usable, a watch is placed through an
 * already opened descriptor rather than by name. openNode reopens a known node by its path and
 * rejects it when the inode differs. Ancestors of the top get move-only watches. fullPath writes
 * into m_path and openNode into m_relative, so each returned string stays valid only until the
 * next call.
 */
#include "platform/linux/InotifyWatches.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/Descriptors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

// IN_EXCL_UNLINK stops events for children that are already unlinked, and IN_ONLYDIR makes the
// watch fail on anything that is not a directory.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;
constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

InotifyWatches::InotifyWatches(std::string root, ChangeOutput& output) : m_root(std::move(root)), m_output(output) {}

InotifyWatches::~InotifyWatches()
{
    closeQuietly(m_inotify);
}

int InotifyWatches::open()
{
    // With /proc/self/fd available, the watch lands on the directory actually opened, even if its
    // path was renamed in between.
    m_useProcPaths = ::access("/proc/self/fd", X_OK) == 0;
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return errorFromErrno(errno);
    return watchTop();
}

int InotifyWatches::watchTop()
{
    const int top = openDirectory({}, true);
    if (top < 0)
        return errorFromErrno(errno);
    struct statx attributes {};
    // If statx fails, the mount id and device keep their initial values and m_haveMountId stays as
    // it was.
    if (::statx(top, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_INO, &attributes) == 0) {
        m_haveMountId = (attributes.stx_mask & STATX_MNT_ID) != 0;
        m_mountId = attributes.stx_mnt_id;
        m_device = makedev(attributes.stx_dev_major, attributes.stx_dev_minor);
    }
    const Watch watched = watch(top, {}, {});
    // errno is saved here because watchAncestors and close can overwrite it.
    const int watchError = errno;
    if (watched.outcome == Outcome::New)
        watchAncestors(top);
    ::close(top);
    if (watched.outcome != Outcome::New)
        return errorFromErrno(watched.outcome == Outcome::Limit ? ENOSPC : watchError);
    m_tree.setTop(watched.key, watched.inode);
    return kErrorSuccess;
}

InotifyWatches::Watch InotifyWatches::watch(int descriptor, std::string_view relative, std::string_view name)
{
    Watch result;
    // A directory on another mount gets EXDEV, and the result keeps its default key and outcome.
    if (!onTopMount(descriptor, result.inode)) {
        errno = EXDEV;
        return result;
    }
    int key = -1;
    if (m_useProcPaths) {
        char path[32];
        // 32 bytes hold the 14-character prefix plus any int.
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
        key = ::inotify_add_watch(m_inotify, path, kWatchMask);
    } else {
        key = ::inotify_add_watch(m_inotify, fullPath(relative, name).c_str(), kWatchMask);
    }
    if (key >= 0) {
        result.key = key;
        // inotify_add_watch returns the existing descriptor when the inode is already watched, for
        // example a directory reached again under another path, so Known means the tree already
        // has it.
        result.outcome = m_tree.find(key) != nullptr ? Outcome::Known : Outcome::New;
        return result;
    }
    const int watchError = errno;
    // ENOSPC is the per-user watch limit; access denial is reported as a notice, and any other
    // error reaches the caller only through errno.
    if (watchError == ENOSPC)
        result.outcome = Outcome::Limit;
    else if (watchError == EACCES || watchError == EPERM)
        m_output.notice(kErrorAccessDenied, false, relative, name);
    errno = watchError;
    return result;
}

void InotifyWatches::unwatch(const std::vector<int>& keys)
{
    for (int key : keys) {
        // Negative keys are blind nodes that have no kernel watch.
        if (key >= 0)
            ::inotify_rm_watch(m_inotify, key);
    }
}

void InotifyWatches::unwatchAll()
{
    m_tree.forEach([this](const Node& node) {
        if (!node.blind())
            ::inotify_rm_watch(m_inotify, node.key);
    });
    for (int key : m_ancestors)
        ::inotify_rm_watch(m_inotify, key);
    m_ancestors.clear();
    m_tree.clear();
}

bool InotifyWatches::isAncestorWatch(int key) const
{
    for (int ancestor : m_ancestors) {
        if (ancestor == key)
            return true;
    }
    return false;
}

const std::string& InotifyWatches::fullPath(std::string_view relative, std::string_view name)
{
    m_path = m_root;
    // Empty parts are skipped and a slash is added only where none ends the path: root "/w",
    // "a/b", "c" gives "/w/a/b/c", and root "/", "a", "" gives "/a".
    for (std::string_view part : {relative, name}) {
        if (part.empty())
            continue;
        if (m_path.empty() || m_path.back() != '/')
            m_path.push_back('/');
        m_path.append(part);
    }
    return m_path;
}

int InotifyWatches::openDirectory(std::string_view relative, bool followLast)
{
    const int flags = kDirectoryOpenFlags | (followLast ? 0 : O_NOFOLLOW);
    const int descriptor = ::open(fullPath(relative, {}).c_str(), flags);
    // Only ENAMETOOLONG leads to the walk below; any other failure returns -1 with errno set.
    if (descriptor >= 0 || errno != ENAMETOOLONG)
        return descriptor;
    // Deeper than the kernel takes in one path: go down one name at a time.
    int current = ::open(m_root.c_str(), kDirectoryOpenFlags);
    std::size_t start = 0;
    while (current >= 0 && start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string component(relative.substr(start, end - start));
        const int next = ::openat(current, component.c_str(), kDirectoryOpenFlags | O_NOFOLLOW);
        const int openError = errno;
        ::close(current);
        current = next;
        // The openat error is restored after close, so a failed step ends the loop with -1 and its
        // own errno.
        errno = openError;
        start = end + 1;
    }
    return current;
}

int InotifyWatches::openNode(const Node& node)
{
    // Only the top may be reached through a symlink as its last component.
    const int descriptor = openDirectory(m_tree.relativePath(&node, m_relative), &node == m_tree.top());
    if (descriptor < 0)
        return -1;
    struct statx attributes {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_INO, &attributes) != 0 || attributes.stx_ino != node.inode) {
        // The path leads to another directory now: renames not read yet.
        ::close(descriptor);
        errno = ESTALE;
        return -1;
    }
    return descriptor;
}

bool InotifyWatches::onTopMount(int descriptor, std::uint64_t& inode) const
{
    struct statx attributes {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_INO, &attributes) != 0)
        return false;
    inode = attributes.stx_ino;
    // The mount id is compared when both sides have one; otherwise the device numbers are
    // compared.
    if (m_haveMountId && (attributes.stx_mask & STATX_MNT_ID) != 0)
        return attributes.stx_mnt_id == m_mountId;
    return makedev(attributes.stx_dev_major, attributes.stx_dev_minor) == m_device;
}

void InotifyWatches::watchAncestors(int top)
{
    std::string path;
    // When the top's path cannot be found, no ancestor is watched.
    if (!pathOfDescriptor(top, path))
        return;
    // The root directory cannot be moved; an ancestor that cannot be watched is left out.
    for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/')) {
        path.resize(slash);
        const int key = ::inotify_add_watch(m_inotify, path.c_str(), IN_MOVE_SELF | IN_ONLYDIR);
        if (key >= 0)
            m_ancestors.push_back(key);
    }
}

}  // namespace s::platform::linux_impl
