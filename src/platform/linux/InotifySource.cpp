#include "platform/linux/InotifySource.h"

#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/Descriptors.h"
#include "platform/EventPort.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;
constexpr std::size_t kEventBufferSize = 64 * 1024;
// A read that left room for the largest event emptied the queue.
constexpr std::size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
constexpr auto kRenamePartnerWait = std::chrono::milliseconds(500);
constexpr int kScanEntriesPerFill = 2048;
constexpr int kScanRetries = 3;

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

int InotifySource::open(const std::string& directory, std::unique_ptr<IChangeSource>& source)
{
    std::unique_ptr<InotifySource> self(new InotifySource());
    self->m_root = directory;
    self->m_useProcPaths = ::access("/proc/self/fd", X_OK) == 0;
    self->m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (self->m_inotify < 0)
        return errorFromErrno(errno);
    self->m_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (self->m_timer < 0)
        return errorFromErrno(errno);
    self->m_events.reset(new (std::nothrow) std::byte[kEventBufferSize]);
    if (!self->m_events)
        return kErrorOutOfMemory;

    const int top = self->openDirectory({}, true);
    if (top < 0)
        return errorFromErrno(errno);
    struct statx attributes {};
    if (::statx(top, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_INO, &attributes) == 0) {
        self->m_haveMountId = (attributes.stx_mask & STATX_MNT_ID) != 0;
        self->m_mountId = attributes.stx_mnt_id;
        self->m_device = makedev(attributes.stx_dev_major, attributes.stx_dev_minor);
    }
    const int wd = self->watchDescriptor(top, {}, {});
    const int watchError = errno;
    if (wd >= 0)
        self->watchAncestors(top);
    ::close(top);
    if (wd < 0)
        return errorFromErrno(watchError);
    // A failure of the top itself is the caller's result, not a notice.
    ChangeNotice ignored;
    while (self->m_output.takeNotice(ignored)) {
    }
    self->m_top = self->addNode(wd, nullptr, {}, attributes.stx_ino);
    source = std::move(self);
    return kErrorSuccess;
}

InotifySource::~InotifySource()
{
    if (m_port != nullptr) {
        m_port->removeDescriptor(m_inotify);
        m_port->removeDescriptor(m_timer);
    }
    closeScan(m_newDirectories);
    closeScan(m_tree);
    closeQuietly(m_timer);
    closeQuietly(m_inotify);
}

int InotifySource::attach(EventPort& port, void* key)
{
    int error = port.addDescriptor(m_inotify, key);
    if (error != kErrorSuccess)
        return error;
    error = port.addDescriptor(m_timer, key);
    if (error != kErrorSuccess) {
        port.removeDescriptor(m_inotify);
        return error;
    }
    m_port = &port;
    m_key = key;
    queueScan(m_top->wd, ScanMode::Silent);
    return kErrorSuccess;
}

FillResult InotifySource::fill(std::byte* buffer, std::size_t capacity)
{
    m_output.begin(buffer, capacity);
    std::uint64_t expirations = 0;
    while (::read(m_timer, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }

    FillResult result;
    bool filledUp = false;
    if (!m_output.stopped()) {
        runScans(m_newDirectories, kScanEntriesPerFill);
        processEvents();
        forgetScannedNames();
        if (!m_output.stopped() && m_eventsPosition == m_eventsEnd) {
            readEvents(result.failure);
            filledUp = m_eventsEnd > kEventBufferSize - kLargestEvent;
            processEvents();
            forgetScannedNames();
        }
        if (m_drained)
            expireMoves();
        runScans(m_tree, kScanEntriesPerFill);
    }
    armTimer();
    result.bytes = m_output.bytes();
    result.more = m_output.stopped() || m_eventsPosition < m_eventsEnd || filledUp || scanning();
    if (result.failure != 0)
        result.more = false;
    return result;
}

void InotifySource::readEvents(int& failure)
{
    m_eventsPosition = 0;
    m_eventsEnd = 0;
    for (;;) {
        const ssize_t count = ::read(m_inotify, m_events.get(), kEventBufferSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN) {
            failure = errorFromErrno(errno);
            return;
        }
        m_eventsEnd = count > 0 ? static_cast<std::size_t>(count) : 0;
        break;
    }
    // A read with room left took every event queued before it: once its events are handled, the
    // names reported by scans finished before it can no longer meet their own create events,
    // and a rename partner still missing is late.
    m_drained = m_eventsEnd <= kEventBufferSize - kLargestEvent;
    if (m_drained) {
        m_scannedBeforeRead.insert(m_scannedBeforeRead.end(), m_scannedDone.begin(), m_scannedDone.end());
        m_scannedDone.clear();
    }
}

void InotifySource::forgetScannedNames()
{
    if (m_eventsPosition < m_eventsEnd)
        return;
    for (int wd : m_scannedBeforeRead)
        m_scanned.erase(wd);
    m_scannedBeforeRead.clear();
}

void InotifySource::processEvents()
{
    while (m_eventsPosition < m_eventsEnd && !m_output.stopped()) {
        inotify_event header{};
        if (m_eventsEnd - m_eventsPosition < sizeof header) {
            m_eventsPosition = m_eventsEnd;
            return;
        }
        std::memcpy(&header, m_events.get() + m_eventsPosition, sizeof header);
        const std::size_t nameStart = m_eventsPosition + sizeof header;
        if (header.len > m_eventsEnd - nameStart) {
            m_eventsPosition = m_eventsEnd;
            return;
        }
        const char* text = reinterpret_cast<const char*>(m_events.get() + nameStart);
        const std::string_view name(text, ::strnlen(text, header.len));
        m_eventsPosition = nameStart + header.len;
        if (m_dormant)
            continue;
        handleEvent(header.wd, header.mask, header.cookie, name);
        if (m_newDirectories.directory != nullptr || !m_newDirectories.queue.empty())
            runScans(m_newDirectories, kScanEntriesPerFill);
    }
}

void InotifySource::handleEvent(int wd, std::uint32_t mask, std::uint32_t cookie, std::string_view name)
{
    if ((mask & IN_Q_OVERFLOW) != 0) {
        m_output.notice(kErrorChangesLost, true, {}, {});
        // Directories made while events were dropped have no watch yet; the scan finds them.
        const bool pending = std::any_of(m_tree.queue.begin(), m_tree.queue.end(), [this](const ScanTask& t) {
            return t.wd == m_top->wd && t.mode == ScanMode::ReportNew;
        });
        if (!pending)
            queueScan(m_top->wd, ScanMode::ReportNew);
        return;
    }
    const auto found = m_nodes.find(wd);
    if (found == m_nodes.end()) {
        // An ancestor of the watched directory moved: the watched path names it no more.
        if ((mask & IN_MOVE_SELF) != 0 && std::find(m_ancestors.begin(), m_ancestors.end(), wd) != m_ancestors.end())
            topGone();
        return;
    }
    Node* node = found->second.get();
    if ((mask & (IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        if (node == m_top)
            topGone();
        else if ((mask & IN_IGNORED) != 0)
            forgetSubtree(node, false);
        else if ((mask & IN_MOVE_SELF) != 0 && inTree(node))
            movedSelf(node);
        return;
    }
    // Changes of a watched directory itself come again, with its name, from its parent; a
    // directory that left the tree reports nothing.
    if (name.empty() || !inTree(node))
        return;
    const bool isDirectory = (mask & IN_ISDIR) != 0;
    // An old name still waiting for its partner left the tree before this: its removal comes first.
    flushMovesOf(wd, name, (mask & IN_MOVED_TO) != 0 ? cookie : 0);
    if ((mask & IN_CREATE) != 0)
        onCreated(node, name, isDirectory);
    if ((mask & IN_MOVED_FROM) != 0)
        m_moves.push_back(PendingMove{cookie, wd, std::string(name), isDirectory, Clock::now() + kRenamePartnerWait, nullptr});
    if ((mask & IN_MOVED_TO) != 0)
        onMovedTo(node, name, cookie, isDirectory);
    if ((mask & (IN_MODIFY | IN_ATTRIB)) != 0)
        m_output.emit(kChangeModified, relativePath(node, m_relative), name);
    if ((mask & IN_DELETE) != 0)
        onDeleted(node, name, isDirectory);
}

void InotifySource::onCreated(Node* node, std::string_view name, bool isDirectory)
{
    const auto scanned = m_scanned.find(node->wd);
    if (scanned != m_scanned.end()) {
        const auto seen = scanned->second.find(name);
        if (seen != scanned->second.end()) {
            scanned->second.erase(seen);
            return;
        }
    }
    takeUnscanned(node->wd, name);
    m_output.emit(kChangeAdded, relativePath(node, m_relative), name, entryKindOf(isDirectory));
    if (isDirectory)
        watchNewDirectory(node, name, ScanMode::ReportAll);
}

void InotifySource::onDeleted(Node* node, std::string_view name, bool isDirectory)
{
    const auto scanned = m_scanned.find(node->wd);
    if (scanned != m_scanned.end()) {
        const auto seen = scanned->second.find(name);
        if (seen != scanned->second.end())
            scanned->second.erase(seen);
    }
    takeUnscanned(node->wd, name);
    // What left the directory before it went is removed before it.
    if (isDirectory) {
        const auto child = node->children.find(std::string(name));
        if (child != node->children.end() && !namesNode(node, name, *child->second))
            forgetSubtree(child->second, false);
    }
    m_output.emit(kChangeRemoved, relativePath(node, m_relative), name);
}

void InotifySource::onMovedTo(Node* node, std::string_view name, std::uint32_t cookie, bool isDirectory)
{
    const auto move = std::find_if(m_moves.begin(), m_moves.end(),
                                   [cookie](const PendingMove& m) { return m.cookie == cookie; });
    Node* from = nullptr;
    std::string oldName;
    if (move != m_moves.end()) {
        const auto found = m_nodes.find(move->wd);
        if (found != m_nodes.end())
            from = found->second.get();
        oldName = std::move(move->name);
        m_moves.erase(move);
    }
    takeUnscanned(node->wd, name);
    if (from == nullptr) {
        // Moved in from outside the tree: an addition; what came with a directory is not new.
        m_output.emit(kChangeAdded, relativePath(node, m_relative), name, entryKindOf(isDirectory));
        if (isDirectory)
            watchNewDirectory(node, name, ScanMode::Silent);
        return;
    }
    m_output.emitRename(relativePath(from, m_relative), oldName, relativePath(node, m_otherRelative), name,
                        entryKindOf(isDirectory));
    // A directory whose creation was reported but which was renamed before it could be opened:
    // what was made in it has not been reported yet.
    const bool unscanned = takeUnscanned(from->wd, oldName);
    if (!isDirectory)
        return;
    const auto child = from->children.find(oldName);
    if (child != from->children.end())
        moveNode(child->second, node, name);
    else
        watchNewDirectory(node, name, unscanned ? ScanMode::ReportAll : ScanMode::Silent);
}

void InotifySource::expireMoves()
{
    const auto now = Clock::now();
    for (std::size_t i = 0; i < m_moves.size();) {
        if (m_moves[i].deadline > now) {
            ++i;
            continue;
        }
        // The partner never came: the name left the tree.
        PendingMove move = std::move(m_moves[i]);
        m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
        if (move.detached != nullptr)
            forgetSubtree(move.detached, true);
        else
            leftTree(move);
    }
}

void InotifySource::leftTree(const PendingMove& move)
{
    const auto found = m_nodes.find(move.wd);
    if (found == m_nodes.end())
        return;
    Node* from = found->second.get();
    takeUnscanned(move.wd, move.name);
    if (move.isDirectory) {
        const auto child = from->children.find(move.name);
        if (child != from->children.end())
            forgetSubtree(child->second, true);
    }
    m_output.emit(kChangeRemoved, relativePath(from, m_relative), move.name);
}

void InotifySource::flushMovesOf(int wd, std::string_view name, std::uint32_t partnerCookie)
{
    for (std::size_t i = 0; i < m_moves.size();) {
        const PendingMove& move = m_moves[i];
        if (move.detached != nullptr || move.wd != wd || move.name != name ||
            (partnerCookie != 0 && move.cookie == partnerCookie)) {
            ++i;
            continue;
        }
        const PendingMove flushed = std::move(m_moves[i]);
        m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
        leftTree(flushed);
    }
}

void InotifySource::movedSelf(Node* node)
{
    // Its old name was read without a partner: it moved out of the tree. Its watches are kept a
    // while (the rename partner wait), in case it comes back in under some name.
    const auto isItsMove = [node](const PendingMove& m) {
        return m.detached == nullptr && m.isDirectory && m.wd == node->parent->wd && m.name == node->name;
    };
    if (std::none_of(m_moves.begin(), m_moves.end(), isItsMove))
        return;
    // Names that left it before it did go first.
    flushMovesUnder(node);
    const auto detached = std::find_if(m_moves.begin(), m_moves.end(), isItsMove);
    m_output.emit(kChangeRemoved, relativePath(node->parent, m_relative), node->name);
    node->parent->children.erase(node->name);
    node->parent = nullptr;
    detached->detached = node;
}

void InotifySource::flushMovesUnder(const Node* node)
{
    for (std::size_t i = 0; i < m_moves.size();) {
        const PendingMove& move = m_moves[i];
        const auto from = m_nodes.find(move.wd);
        if (move.detached != nullptr || from == m_nodes.end() || !isBelow(from->second.get(), node)) {
            ++i;
            continue;
        }
        const PendingMove flushed = std::move(m_moves[i]);
        m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
        m_output.emit(kChangeRemoved, relativePath(from->second.get(), m_relative), flushed.name);
    }
}

bool InotifySource::takeUnscanned(int wd, std::string_view name)
{
    const auto names = m_unscanned.find(wd);
    if (names == m_unscanned.end())
        return false;
    const auto found = names->second.find(name);
    if (found == names->second.end())
        return false;
    names->second.erase(found);
    if (names->second.empty())
        m_unscanned.erase(names);
    return true;
}

bool InotifySource::namesNode(const Node* parent, std::string_view name, const Node& node)
{
    // A directory made, removed and made again before the events were read: the node was made
    // for the one there now.
    relativePath(parent, m_relative);
    struct stat attributes {};
    return ::lstat(fullPath(m_relative, name).c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode) && attributes.st_ino == node.inode;
}

bool InotifySource::inTree(const Node* node) const
{
    while (node->parent != nullptr)
        node = node->parent;
    return node == m_top;
}

bool InotifySource::isBelow(const Node* node, const Node* ancestor)
{
    for (; node != nullptr; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

void InotifySource::watchNewDirectory(Node* parent, std::string_view name, ScanMode mode)
{
    relativePath(parent, m_relative);
    std::string relative = m_relative;
    if (!relative.empty())
        relative.push_back('/');
    relative.append(name);
    const int descriptor = openDirectory(relative, false);
    if (descriptor < 0) {
        if (errno == EACCES || errno == EPERM)
            m_output.notice(kErrorAccessDenied, false, m_relative, name);
        else if (errno == ENOENT && mode == ScanMode::ReportAll)
            m_unscanned[parent->wd].emplace(name);
        return;
    }
    std::uint64_t inode = 0;
    if (!onTopMount(descriptor, inode)) {
        ::close(descriptor);
        return;
    }
    const int wd = watchDescriptor(descriptor, m_relative, name);
    ::close(descriptor);
    if (wd < 0)
        return;
    const auto known = m_nodes.find(wd);
    if (known == m_nodes.end()) {
        Node* child = addNode(wd, parent, name, inode);
        queueScan(child->wd, mode);
        return;
    }
    // A directory that moved out of the tree and came back before its watches were dropped.
    Node* node = known->second.get();
    const auto left = std::find_if(m_moves.begin(), m_moves.end(), [node](const PendingMove& m) { return m.detached == node; });
    if (left == m_moves.end())
        return;
    m_moves.erase(left);
    const auto replaced = parent->children.find(std::string(name));
    if (replaced != parent->children.end())
        forgetSubtree(replaced->second, true);
    node->parent = parent;
    node->name = name;
    parent->children[node->name] = node;
    queueScan(node->wd, ScanMode::Silent);
}

void InotifySource::watchAncestors(int top)
{
    std::string path;
    if (!pathOfDescriptor(top, path))
        return;
    // The root directory cannot be moved; an ancestor that cannot be watched is left out.
    for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/')) {
        path.resize(slash);
        const int wd = ::inotify_add_watch(m_inotify, path.c_str(), IN_MOVE_SELF | IN_ONLYDIR);
        if (wd >= 0)
            m_ancestors.push_back(wd);
    }
}

void InotifySource::topGone()
{
    if (m_dormant)
        return;
    // The watched path no longer names this directory: what happens to it now is elsewhere.
    m_output.notice(kErrorPathNotFound, false, {}, {});
    for (const auto& [wd, node] : m_nodes)
        ::inotify_rm_watch(m_inotify, wd);
    for (int wd : m_ancestors)
        ::inotify_rm_watch(m_inotify, wd);
    m_ancestors.clear();
    m_dormant = true;
    m_moves.clear();
    m_unscanned.clear();
    for (Scan* scan : {&m_newDirectories, &m_tree}) {
        closeScan(*scan);
        scan->queue.clear();
    }
    m_scanned.clear();
    m_scannedDone.clear();
    m_scannedBeforeRead.clear();
    m_top = nullptr;
    m_nodes.clear();
}

void InotifySource::queueScan(int wd, ScanMode mode)
{
    (mode == ScanMode::ReportAll ? m_newDirectories : m_tree).queue.push_back(ScanTask{wd, mode});
}

bool InotifySource::scanning() const
{
    return m_newDirectories.directory != nullptr || !m_newDirectories.queue.empty() || m_tree.directory != nullptr ||
           !m_tree.queue.empty();
}

void InotifySource::closeScan(Scan& scan)
{
    if (scan.directory != nullptr)
        ::closedir(scan.directory);
    scan.directory = nullptr;
    scan.task.wd = -1;
}

bool InotifySource::startScan(Scan& scan)
{
    while (!scan.queue.empty()) {
        const ScanTask task = scan.queue.front();
        scan.queue.pop_front();
        const auto node = m_nodes.find(task.wd);
        if (node == m_nodes.end())
            continue;
        if (!inTree(node->second.get()))
            continue;
        relativePath(node->second.get(), scan.relative);
        const int descriptor = openDirectory(scan.relative, node->second.get() == m_top);
        if (descriptor < 0 && errno != ENOENT) {
            if (errno == EACCES || errno == EPERM)
                m_output.notice(kErrorAccessDenied, false, scan.relative, {});
            continue;
        }
        // The path leads to the watched directory only if watching it again gives the same
        // watch; after a rename not read yet it may not (or lead nowhere), and the scan waits for
        // the events.
        const int wd = descriptor >= 0 ? watchDescriptor(descriptor, scan.relative, {}) : -1;
        if (wd != task.wd) {
            closeQuietly(descriptor);
            if (task.retries < kScanRetries) {
                ScanTask again = task;
                ++again.retries;
                scan.queue.push_back(again);
            }
            return false;
        }
        scan.directory = ::fdopendir(descriptor);
        if (scan.directory == nullptr) {
            ::close(descriptor);
            continue;
        }
        scan.task = task;
        if (task.mode == ScanMode::ReportAll)
            m_scanned.try_emplace(task.wd);
        return true;
    }
    return false;
}

void InotifySource::runScans(Scan& scan, int budget)
{
    if (scan.directory != nullptr) {
        // Renames read since the directory was opened may have moved it.
        const auto current = m_nodes.find(scan.task.wd);
        if (current != m_nodes.end())
            relativePath(current->second.get(), scan.relative);
    }
    while (budget > 0 && !m_output.stopped() && !m_dormant) {
        if (scan.directory == nullptr && !startScan(scan))
            return;
        const auto found = m_nodes.find(scan.task.wd);
        if (found == m_nodes.end() || !inTree(found->second.get())) {
            // The directory went away, or out of the tree, while it was read.
            closeScan(scan);
            continue;
        }
        errno = 0;
        const dirent* entry = ::readdir(scan.directory);
        if (entry == nullptr) {
            finishScan(scan);
            continue;
        }
        --budget;
        handleScanEntry(scan, found->second.get(), *entry);
    }
}

void InotifySource::handleScanEntry(Scan& scan, Node* node, const dirent& entry)
{
    const std::string_view name(entry.d_name);
    if (name == "." || name == "..")
        return;
    const int directory = ::dirfd(scan.directory);
    EntryKind kind = entryKindOf(entry.d_type == DT_DIR);
    if (entry.d_type == DT_UNKNOWN) {
        struct stat attributes {};
        kind = ::fstatat(directory, entry.d_name, &attributes, AT_SYMLINK_NOFOLLOW) == 0
                   ? entryKindOf(S_ISDIR(attributes.st_mode))
                   : EntryKind::Unknown;
    }
    const ScanMode mode = scan.task.mode;
    if (kind != EntryKind::Directory) {
        if (mode == ScanMode::ReportAll)
            reportScanned(scan, node, name, kind);
        return;
    }
    const int descriptor = ::openat(directory, entry.d_name, kDirectoryOpenFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return;
        if (mode == ScanMode::ReportAll)
            reportScanned(scan, node, name, EntryKind::Directory);
        if (errno == EACCES || errno == EPERM)
            m_output.notice(kErrorAccessDenied, false, scan.relative, name);
        return;
    }
    std::uint64_t inode = 0;
    if (!onTopMount(descriptor, inode)) {
        ::close(descriptor);
        if (mode == ScanMode::ReportAll)
            reportScanned(scan, node, name, EntryKind::Directory);
        return;
    }
    const int wd = watchDescriptor(descriptor, scan.relative, name);
    ::close(descriptor);
    if (wd < 0) {
        if (mode == ScanMode::ReportAll)
            reportScanned(scan, node, name, EntryKind::Directory);
        return;
    }
    if (m_nodes.count(wd) != 0) {
        // Watched already (an event got there first, or it is a directory of the tree).
        if (mode == ScanMode::ReportNew)
            queueScan(wd, ScanMode::ReportNew);
        return;
    }
    if (mode != ScanMode::Silent)
        reportScanned(scan, node, name, EntryKind::Directory);
    Node* child = addNode(wd, node, name, inode);
    queueScan(child->wd, mode == ScanMode::Silent ? ScanMode::Silent : ScanMode::ReportAll);
}

void InotifySource::reportScanned(Scan& scan, Node* node, std::string_view name, EntryKind kind)
{
    m_output.emit(kChangeAdded, scan.relative, name, kind);
    m_scanned[node->wd].emplace(name);
}

void InotifySource::finishScan(Scan& scan)
{
    if (m_scanned.count(scan.task.wd) != 0)
        m_scannedDone.push_back(scan.task.wd);
    closeScan(scan);
}

InotifySource::Node* InotifySource::addNode(int wd, Node* parent, std::string_view name, std::uint64_t inode)
{
    auto node = std::make_unique<Node>();
    node->wd = wd;
    node->inode = inode;
    node->parent = parent;
    node->name = name;
    Node* raw = node.get();
    if (parent != nullptr) {
        const auto replaced = parent->children.find(raw->name);
        if (replaced != parent->children.end())
            forgetSubtree(replaced->second, true);
        parent->children[raw->name] = raw;
    }
    m_nodes[wd] = std::move(node);
    return raw;
}

void InotifySource::moveNode(Node* node, Node* newParent, std::string_view newName)
{
    // A directory renamed over an empty one replaces it.
    const auto replaced = newParent->children.find(std::string(newName));
    if (replaced != newParent->children.end() && replaced->second != node)
        forgetSubtree(replaced->second, true);
    node->parent->children.erase(node->name);
    node->parent = newParent;
    node->name = newName;
    newParent->children[node->name] = node;
}

void InotifySource::forgetSubtree(Node* node, bool removeWatches)
{
    // Names that left these directories before them are removed first.
    flushMovesUnder(node);
    if (node->parent != nullptr)
        node->parent->children.erase(node->name);
    std::vector<Node*> pending{node};
    std::vector<int> watches;
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        watches.push_back(current->wd);
        for (const auto& [name, child] : current->children)
            pending.push_back(child);
    }
    for (int wd : watches) {
        if (removeWatches)
            ::inotify_rm_watch(m_inotify, wd);
        m_scanned.erase(wd);
        m_unscanned.erase(wd);
        const auto forgotten = m_nodes.find(wd);
        if (forgotten == m_nodes.end())
            continue;
        // A directory out of the tree whose removal was given already.
        const Node* gone = forgotten->second.get();
        m_moves.erase(std::remove_if(m_moves.begin(), m_moves.end(), [gone](const PendingMove& m) { return m.detached == gone; }),
                      m_moves.end());
        m_nodes.erase(forgotten);
    }
}

const std::string& InotifySource::relativePath(const Node* node, std::string& out)
{
    m_chain.clear();
    for (const Node* current = node; current != nullptr && current->parent != nullptr; current = current->parent)
        m_chain.push_back(current);
    out.clear();
    for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it) {
        if (!out.empty())
            out.push_back('/');
        out.append((*it)->name);
    }
    return out;
}

const std::string& InotifySource::fullPath(std::string_view relative, std::string_view name)
{
    m_path = m_root;
    for (std::string_view part : {relative, name}) {
        if (part.empty())
            continue;
        if (m_path.empty() || m_path.back() != '/')
            m_path.push_back('/');
        m_path.append(part);
    }
    return m_path;
}

int InotifySource::openDirectory(std::string_view relative, bool followLast)
{
    const int flags = kDirectoryOpenFlags | (followLast ? 0 : O_NOFOLLOW);
    const int descriptor = ::open(fullPath(relative, {}).c_str(), flags);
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
        errno = openError;
        start = end + 1;
    }
    return current;
}

int InotifySource::watchDescriptor(int descriptor, std::string_view relative, std::string_view name)
{
    int wd = -1;
    if (m_useProcPaths) {
        // Through the open descriptor, so that a rename between opening and watching cannot
        // make the watch land on another directory.
        char path[32];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
        wd = ::inotify_add_watch(m_inotify, path, kWatchMask);
    } else {
        wd = ::inotify_add_watch(m_inotify, fullPath(relative, name).c_str(), kWatchMask);
    }
    if (wd >= 0) {
        m_limitReported = false;
        return wd;
    }
    const int watchError = errno;
    if (watchError == ENOSPC) {
        // Reported once until a watch can be added again, not once per directory.
        if (!m_limitReported)
            m_output.notice(kErrorWatchLimit, true, relative, name);
        m_limitReported = true;
    } else if (watchError == EACCES || watchError == EPERM) {
        m_output.notice(kErrorAccessDenied, false, relative, name);
    }
    errno = watchError;
    return -1;
}

bool InotifySource::onTopMount(int descriptor, std::uint64_t& inode) const
{
    struct statx attributes {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_INO, &attributes) != 0)
        return false;
    inode = attributes.stx_ino;
    if (m_haveMountId && (attributes.stx_mask & STATX_MNT_ID) != 0)
        return attributes.stx_mnt_id == m_mountId;
    return makedev(attributes.stx_dev_major, attributes.stx_dev_minor) == m_device;
}

void InotifySource::armTimer()
{
    itimerspec when{};
    if (!m_moves.empty()) {
        const auto first = std::min_element(m_moves.begin(), m_moves.end(), [](const auto& a, const auto& b) {
                               return a.deadline < b.deadline;
                           })->deadline;
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch()).count();
        when.it_value.tv_sec = static_cast<time_t>(since / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(since % 1000000000);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
    }
    ::timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &when, nullptr);
}

}  // namespace s::platform::linux_impl
