#include "platform/linux/FanotifyReader.h"

#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/Descriptors.h"
#include "platform/linux/NearestAncestor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace s::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

// A read that left less room than the largest event (a rename with two names and three
// handles) may have left events behind; a shorter one emptied the queue.
constexpr std::size_t kLargestEvent = 2048;
constexpr std::size_t kStaleLimit = 16384;
constexpr auto kStaleAge = std::chrono::seconds(2);
constexpr std::uint64_t kEntryChanges = FAN_CREATE | FAN_DELETE | FAN_MODIFY | FAN_ATTRIB;

std::uint64_t markMask(bool renameEvents)
{
    return kEntryChanges | FAN_ONDIR | (renameEvents ? FAN_RENAME : FAN_MOVED_FROM | FAN_MOVED_TO);
}

void join(std::string& out, std::string_view directory, std::string_view name)
{
    out.assign(directory);
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    out.append(name);
}

}  // namespace

int FanotifyReader::open(const std::string& directory, const Options& options, std::unique_ptr<FanotifyReader>& reader)
{
    int root = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0 || errno != ENOENT)
        return root < 0 ? errorFromErrno(errno) : open(root, options, reader);
    // Not there yet: the file system of its nearest existing ancestor is marked, and the path
    // is followed from there.
    std::string ancestor;
    std::string missing;
    if (!splitAtNearestAncestor(directory, ancestor, missing))
        return errorFromErrno(errno == EEXIST ? ENOENT : errno);
    root = ::open(ancestor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return errorFromErrno(errno);
    return open(root, options, reader, missing);
}

int FanotifyReader::open(int root, const Options& options, std::unique_ptr<FanotifyReader>& reader,
                         std::string_view missing)
{
    std::string rootPath;
    if (!pathOfDescriptor(root, rootPath)) {
        ::close(root);
        return kErrorNotSupported;
    }
    if (!missing.empty()) {
        if (rootPath.back() != '/')
            rootPath.push_back('/');
        rootPath.append(missing);
    }

    // Thread ids instead of process ids: the two halves of a move come from one thread, and a
    // thread's change is named after its process all the same (ProcessTable). A pidfd with each
    // event would tell an ended process from a later one given its pid, but the kernel makes and
    // the reader closes one per event: that more than doubled the cost of a change.
    const unsigned base = FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_TID |
                          (options.unlimitedQueue ? FAN_UNLIMITED_QUEUE : 0);
    bool targetIds = options.targetIds;
    int fanotify = ::fanotify_init(base | (targetIds ? FAN_REPORT_DFID_NAME_TARGET : FAN_REPORT_DFID_NAME),
                                   O_RDONLY | O_LARGEFILE);
    if (fanotify < 0 && targetIds && errno == EINVAL) {
        targetIds = false;
        fanotify = ::fanotify_init(base | FAN_REPORT_DFID_NAME, O_RDONLY | O_LARGEFILE);
    }
    if (fanotify < 0) {
        const int error = errno == EINVAL ? kErrorNotSupported : errorFromErrno(errno);
        ::close(root);
        return error;
    }

    // Every program start too, where the kernel has the event: see ProcessTable.
    const bool execEvents = options.processes && options.execTable;
    std::uint64_t exec = execEvents ? FAN_OPEN_EXEC : 0;
    bool renameEvents = options.renameEvents;
    const auto mark = [&] {
        return ::fanotify_mark(fanotify, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, markMask(renameEvents) | exec, root,
                               nullptr);
    };
    int marked = mark();
    if (marked != 0 && renameEvents && errno == EINVAL) {
        renameEvents = false;
        marked = mark();
    }
    if (marked != 0 && exec != 0 && errno == EINVAL) {
        exec = 0;
        marked = mark();
    }
    if (marked != 0) {
        const int markError = errno;
        ::close(fanotify);
        ::close(root);
        const bool refused = markError == EXDEV || markError == ENODEV || markError == EOPNOTSUPP || markError == EINVAL;
        return refused ? kErrorNotSupported : errorFromErrno(markError);
    }
    if (exec != 0) {
        // Programs mostly start from the system's own file systems, which need not be the watched
        // one: their starts are wanted too. Where one cannot be marked, /proc is all there is.
        for (const char* programs : {"/", "/usr"})
            ::fanotify_mark(fanotify, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_OPEN_EXEC, AT_FDCWD, programs);
    }

    std::unique_ptr<FanotifyReader> made(new (std::nothrow)
                                             FanotifyReader(fanotify, root, std::move(rootPath), options));
    if (!made || !made->m_events.isReady()) {
        if (!made) {
            ::close(fanotify);
            ::close(root);
        }
        return kErrorOutOfMemory;
    }
    made->m_targetIds = targetIds;
    made->m_topGone = !missing.empty();
    if (exec != 0) {
        char own[32];
        std::snprintf(own, sizeof own, "/proc/self/fd/%d", made->m_root);
        for (const char* programs : {static_cast<const char*>(own), "/", "/usr"})
            made->m_programFolders.addFileSystem(programs);
    }
    reader = std::move(made);
    return kErrorSuccess;
}

FanotifyReader::FanotifyReader(int fanotify, int root, std::string rootPath, const Options& options)
    : m_fanotify(fanotify),
      m_root(root),
      m_paths(root, rootPath),
      m_rootPath(std::move(rootPath)),
      m_processes(options.processes),
      m_events(kLargestEvent),
      m_processTable(options.execTable)
{
}

FanotifyReader::HeldProcess::HeldProcess(ChangeOutput& output, const OwnedProcess& process) : m_output(output)
{
    m_current.assign(output.process());
    m_output.setProcess(process.view());
}

FanotifyReader::HeldProcess::~HeldProcess()
{
    m_output.setProcess(m_current.view());
}

OwnedProcess FanotifyReader::currentProcess() const
{
    OwnedProcess process;
    process.assign(m_output.process());
    return process;
}

FanotifyReader::~FanotifyReader()
{
    closeQuietly(m_fanotify);
    closeQuietly(m_root);
}

FillResult FanotifyReader::fill(std::byte* buffer, std::size_t capacity)
{
    m_output.begin(buffer, capacity);
    FillResult result;
    bool filledUp = false;
    if (!m_output.stopped())
        processEvents();
    if (!m_output.stopped() && m_events.empty()) {
        result.failure = m_events.read(m_fanotify);
        m_processTable.nextBatch();
        filledUp = !m_events.drained();
        processEvents();
        // Everything queued before the read was taken: a move whose partner is not among it
        // has none.
        if (!filledUp && m_events.empty()) {
            flushMoves();
            flushGoneDirectories();
        }
    }
    dropOldStaleEvents();
    result.bytes = m_output.bytes();
    result.more = result.failure == 0 && (m_output.stopped() || !m_events.empty() || filledUp);
    return result;
}

bool FanotifyReader::takeEvent(FanotifyEvent& event, bool& sound)
{
    if (m_events.empty())
        return false;
    const FanotifyParseResult parsed = parseFanotifyEvent(m_events.unread(), event);
    if (event.descriptor >= 0)
        ::close(event.descriptor);
    if (parsed.status == FanotifyParseStatus::End || parsed.status == FanotifyParseStatus::Malformed) {
        m_events.clear();
        return false;
    }
    m_events.take(parsed.offset);
    sound = parsed.status == FanotifyParseStatus::Event;
    return true;
}

void FanotifyReader::processEvents()
{
    FanotifyEvent event;
    bool sound = false;
    while (!m_output.stopped() && takeEvent(event, sound)) {
        if (sound)
            handleEvent(event);
    }
}

std::uint64_t FanotifyReader::discard()
{
    std::uint64_t count = 0;
    FanotifyEvent event;
    bool sound = false;
    do {
        while (takeEvent(event, sound))
            ++count;
    } while (m_events.read(m_fanotify) == kErrorSuccess && !m_events.empty());
    return count;
}

void FanotifyReader::handleEvent(const FanotifyEvent& event)
{
    const std::uint64_t mask = event.mask;
    if ((mask & FAN_Q_OVERFLOW) != 0) {
        flushMoves();
        flushGoneDirectories();
        m_output.notice(kErrorChangesLost, true, {}, {});
        // Renames may have been among the lost events: cached paths can no longer be trusted.
        m_paths.clear();
        m_stale.clear();
        return;
    }
    if (m_processes) {
        if ((mask & FAN_OPEN_EXEC) != 0) {
            // A loader is no program of its own: its folder is not asked for.
            if (!ProcessTable::isLoader(event.entry.name)) {
                const std::string_view folder = event.entry.present
                                                    ? m_programFolders.folderOf(event.entry.fsid, event.entry.key)
                                                    : std::string_view();
                m_processTable.noteExec(event.thread, event.entry.name, folder);
            }
            if ((mask & ~std::uint64_t{FAN_OPEN_EXEC | FAN_ONDIR}) == 0)
                return;
        }
        m_output.setProcess(m_processTable.resolve(event.thread));
    }
    m_paths.limitSize();
    const FanotifyHandle& entry = event.entry;
    const FanotifyHandle& child = event.child;
    if (!m_goneLater.empty()) {
        for (const FanotifyHandle* directory : {&entry, &event.oldEntry, &event.newEntry}) {
            if (!directory->present)
                continue;
            // Only events in the watched tree place the removal: the file system's other
            // events (another program's, elsewhere) say nothing about when it happened.
            const Place place = m_paths.resolve(directory->key);
            if (place.inside())
                giveGoneRemovalsOutside(place.entry->path);
        }
    }
    const bool isDirectory = (mask & FAN_ONDIR) != 0;
    // Anything else the same thread does means the move it started has no second half here.
    const int pid = event.thread;
    const auto move = std::find_if(m_moves.begin(), m_moves.end(), [pid](const PendingMove& m) { return m.thread == pid; });
    const bool pairs = move != m_moves.end() && (mask & FAN_MOVED_TO) != 0;
    if (move != m_moves.end() && !pairs && !move->merged)
        flushMove(move);

    if ((mask & FAN_RENAME) != 0) {
        if (event.oldEntry.present && event.newEntry.present)
            handleRename(event.oldEntry, event.newEntry, isDirectory);
        return;
    }
    if ((mask & FAN_MOVED_TO) != 0 && entry.present) {
        const Place to = m_paths.resolve(entry.key);
        const bool toKnown = to.kind == Place::Known;
        const std::string_view toPath = toKnown ? std::string_view(to.entry->path) : std::string_view();
        if (pairs) {
            const PendingMove from = std::move(*move);
            m_moves.erase(move);
            renamed(from.known, from.path, from.name, toKnown, toPath, entry.name, from.isDirectory);
        } else {
            renamed(false, {}, {}, toKnown, toPath, entry.name, isDirectory);
        }
    }
    // Merged into the creation of the name, or into its arrival by an earlier move, the old
    // name stands where that was: other events of the thread may come between it and its
    // partner, so only the partner or an empty queue ends its wait.
    if ((mask & FAN_MOVED_FROM) != 0 && entry.present)
        startMove(entry, child, isDirectory, pid, (mask & (FAN_CREATE | FAN_MOVED_TO)) != 0);
    if ((mask & kEntryChanges) != 0)
        handleDirectoryEvent(mask, entry, child);
}

void FanotifyReader::handleDirectoryEvent(std::uint64_t mask, const FanotifyHandle& entry, const FanotifyHandle& child)
{
    // Without a directory record (a file's own change after its last link went) there is no name.
    if (!entry.present)
        return;
    const Place place = m_paths.resolve(entry.key);
    if (place.kind == Place::Stale) {
        if (m_targetIds && entry.name != ".") {
            m_stale.push_back(StaleEvent{std::string(entry.key), mask, std::string(entry.name),
                                         child.present ? std::string(child.key) : std::string(), Clock::now(), {},
                                         false, currentProcess()});
            if (m_stale.size() > kStaleLimit)
                m_stale.pop_front();
        }
        return;
    }
    const DirectoryCache::Entry& directory = *place.entry;
    if (entry.name == ".") {
        // The directory's own attributes; the watched directory's own are not reported.
        if (directory.inside() && !directory.relative().empty() && (mask & (FAN_MODIFY | FAN_ATTRIB)) != 0)
            m_output.emit(kChangeModified, {}, directory.relative());
        return;
    }
    const bool isDirectory = (mask & FAN_ONDIR) != 0;
    emitDirectoryEvent(mask & ~std::uint64_t{FAN_DELETE}, directory.path, directory.relativeStart, entry.name);
    if ((mask & FAN_CREATE) != 0 && isDirectory) {
        checkTop(directory.path, entry.name, false);
        // Known from the event itself: no lookup needed later, and right in event order.
        if (child.present) {
            join(m_joined, directory.path, entry.name);
            m_paths.insert(child.key, m_joined);
        }
    }
    if ((mask & FAN_DELETE) == 0)
        return;
    if ((mask & FAN_CREATE) != 0 && isDirectory && child.present) {
        // One event for a directory made and removed by one thread: it stands where the mkdir
        // was, before the events of what was made inside. The directory stays known until the
        // queue has been read empty, and its removal comes then.
        join(m_joined, directory.path, entry.name);
        m_goneLater.push_back(
            GoneDirectory{std::string(child.key), m_joined, directory.path, std::string(entry.name), currentProcess()});
        return;
    }
    if (!isDirectory || !child.present) {
        if (isDirectory)
            checkTop(directory.path, entry.name, true);
        emitDirectoryEvent(FAN_DELETE, directory.path, directory.relativeStart, entry.name);
        return;
    }
    // What was read about the directory's contents after it had gone comes before its removal.
    const std::string parentPath = directory.path;
    const int parentStart = directory.relativeStart;
    checkTop(parentPath, entry.name, true);
    join(m_joined, parentPath, entry.name);
    directoryGone(child.key, m_joined, Forget::Now);
    emitDirectoryEvent(FAN_DELETE, parentPath, parentStart, entry.name);
}

void FanotifyReader::emitDirectoryEvent(std::uint64_t mask, std::string_view directoryPath, int relativeStart,
                                        std::string_view name)
{
    if (relativeStart < 0)
        return;
    const std::string_view relative = directoryPath.substr(static_cast<std::size_t>(relativeStart));
    // A merged event keeps one position for several changes of one name by one process; they
    // are given in the order they can happen in.
    // The kernel never merges events of a directory with those of another kind of entry, so
    // FAN_ONDIR says what the name was made as.
    if ((mask & FAN_CREATE) != 0)
        m_output.emit(kChangeAdded, relative, name, entryKindOf((mask & FAN_ONDIR) != 0));
    if ((mask & (FAN_MODIFY | FAN_ATTRIB)) != 0)
        m_output.emit(kChangeModified, relative, name);
    if ((mask & FAN_DELETE) != 0)
        m_output.emit(kChangeRemoved, relative, name);
}

void FanotifyReader::handleRename(const FanotifyHandle& oldEntry, const FanotifyHandle& newEntry, bool isDirectory)
{
    const Place from = m_paths.resolve(oldEntry.key);
    const Place to = m_paths.resolve(newEntry.key);
    const bool fromKnown = from.kind == Place::Known;
    const bool toKnown = to.kind == Place::Known;
    renamed(fromKnown, fromKnown ? std::string_view(from.entry->path) : std::string_view(), oldEntry.name, toKnown,
            toKnown ? std::string_view(to.entry->path) : std::string_view(), newEntry.name, isDirectory);
}

void FanotifyReader::renamed(bool fromKnown, std::string_view fromPath, std::string_view oldName, bool toKnown,
                             std::string_view toPath, std::string_view newName, bool isDirectory)
{
    const int fromStart = fromKnown && !fromPath.empty() ? m_paths.relativeStartOf(fromPath) : -1;
    const int toStart = toKnown && !toPath.empty() ? m_paths.relativeStartOf(toPath) : -1;
    if (fromKnown)
        checkTop(fromPath, oldName, true);
    if (toKnown)
        checkTop(toPath, newName, false);
    if (fromStart >= 0 && toStart >= 0)
        m_output.emitRename(fromPath.substr(static_cast<std::size_t>(fromStart)), oldName,
                            toPath.substr(static_cast<std::size_t>(toStart)), newName, entryKindOf(isDirectory));
    else if (fromStart >= 0)
        m_output.emit(kChangeRemoved, fromPath.substr(static_cast<std::size_t>(fromStart)), oldName);
    else if (toStart >= 0)
        m_output.emit(kChangeAdded, toPath.substr(static_cast<std::size_t>(toStart)), newName,
                      entryKindOf(isDirectory));
    if (!isDirectory)
        return;
    if (fromKnown && toKnown && !fromPath.empty() && !toPath.empty()) {
        join(m_joined, fromPath, oldName);
        join(m_otherJoined, toPath, newName);
        m_paths.rename(m_joined, m_otherJoined);
    } else {
        // One side is unknown: where the directory's descendants are now cannot be told.
        m_paths.clear();
    }
}

void FanotifyReader::startMove(const FanotifyHandle& entry, const FanotifyHandle& child, bool isDirectory, int thread,
                               bool merged)
{
    const Place from = m_paths.resolve(entry.key);
    PendingMove move;
    move.known = from.kind == Place::Known && !from.entry->path.empty();
    move.path = move.known ? from.entry->path : std::string();
    move.name.assign(entry.name);
    move.childKey = child.present ? std::string(child.key) : std::string();
    move.isDirectory = isDirectory;
    move.thread = thread;
    move.merged = merged;
    move.process = currentProcess();
    m_moves.push_back(std::move(move));
}

void FanotifyReader::flushMove(std::vector<PendingMove>::iterator move)
{
    const PendingMove from = std::move(*move);
    m_moves.erase(move);
    const HeldProcess held(m_output, from.process);
    if (from.known)
        renamed(true, from.path, from.name, false, {}, {}, from.isDirectory);
}

void FanotifyReader::flushMoves()
{
    while (!m_moves.empty())
        flushMove(m_moves.begin());
}

void FanotifyReader::directoryGone(std::string_view key, std::string_view path, Forget forget)
{
    std::vector<std::pair<std::string, std::string>> gone{{std::string(key), std::string(path)}};
    if (m_targetIds && !m_stale.empty()) {
        // Events read after their directory went: its removal (and so on upwards) names it.
        for (bool grew = true; grew;) {
            grew = false;
            for (StaleEvent& event : m_stale) {
                if (event.resolved)
                    continue;
                const auto known = std::find_if(gone.begin(), gone.end(),
                                                [&](const auto& g) { return g.first == event.directoryKey; });
                if (known == gone.end())
                    continue;
                event.resolved = true;
                event.directoryPath = known->second;
                if ((event.mask & FAN_ONDIR) != 0 && (event.mask & FAN_DELETE) != 0 && !event.childKey.empty()) {
                    join(m_joined, event.directoryPath, event.name);
                    gone.emplace_back(event.childKey, m_joined);
                    grew = true;
                }
            }
        }
        for (auto it = m_stale.begin(); it != m_stale.end();) {
            if (!it->resolved) {
                ++it;
                continue;
            }
            {
                const HeldProcess held(m_output, it->process);
                emitDirectoryEvent(it->mask, it->directoryPath, m_paths.relativeStartOf(it->directoryPath), it->name);
            }
            it = m_stale.erase(it);
        }
    }
    for (auto& [goneKey, gonePath] : gone) {
        if (forget == Forget::Later) {
            m_forgetLater.push_back(std::move(goneKey));
            continue;
        }
        m_paths.erase(goneKey);
    }
}

void FanotifyReader::checkTop(std::string_view directoryPath, std::string_view name, bool gone)
{
    if (directoryPath.empty())
        return;
    // The watched directory itself, or one of its ancestors: either way the watched path no
    // longer names (or names again) the watched directory. A longer path is neither, and most
    // paths are told apart by their length before they are joined.
    const std::size_t joinedLength = directoryPath.size() + (directoryPath.back() == '/' ? 0 : 1) + name.size();
    if (joinedLength > m_rootPath.size())
        return;
    join(m_topCheck, directoryPath, name);
    if (!DirectoryCache::isAtOrBelow(m_rootPath, m_topCheck))
        return;
    if (gone) {
        if (!m_topGone) {
            m_output.emit(kChangeRemoved, {}, {});
            m_output.notice(kErrorPathNotFound, false, {}, {});
        }
        m_topGone = true;
        return;
    }
    // Made or moved to the watched path, or an ancestor moved back: the path leads to a directory
    // again. What is made in it comes as events, the file system being marked all along.
    struct stat attributes {};
    if (m_topGone && (m_topCheck.size() == m_rootPath.size() ||
                      (::stat(m_rootPath.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode)))) {
        m_topGone = false;
        m_output.emit(kChangeAdded, {}, {}, EntryKind::Directory);
    }
}

void FanotifyReader::giveGoneRemovalsOutside(std::string_view directoryPath)
{
    // An event elsewhere happened after the directory was made, maybe after it was removed; what
    // happens inside it can only have come before its removal. Latest first: a directory made
    // inside another one goes before it.
    for (std::size_t i = m_goneLater.size(); i-- > 0;) {
        if (DirectoryCache::isAtOrBelow(directoryPath, m_goneLater[i].path))
            continue;
        const GoneDirectory gone = std::move(m_goneLater[i]);
        m_goneLater.erase(m_goneLater.begin() + static_cast<std::ptrdiff_t>(i));
        directoryRemoved(gone);
    }
}

void FanotifyReader::flushGoneDirectories()
{
    while (!m_goneLater.empty()) {
        const GoneDirectory gone = std::move(m_goneLater.back());
        m_goneLater.pop_back();
        directoryRemoved(gone);
    }
    // Kept until now for events of their contents read after their removal was given.
    for (const std::string& key : m_forgetLater) {
        m_paths.erase(key);
    }
    m_forgetLater.clear();
}

void FanotifyReader::directoryRemoved(const GoneDirectory& gone)
{
    const HeldProcess held(m_output, gone.process);
    checkTop(gone.parentPath, gone.name, true);
    directoryGone(gone.key, gone.path, Forget::Later);
    emitDirectoryEvent(FAN_DELETE, gone.parentPath, m_paths.relativeStartOf(gone.parentPath), gone.name);
}

void FanotifyReader::dropOldStaleEvents()
{
    const auto oldest = Clock::now() - kStaleAge;
    while (!m_stale.empty() && m_stale.front().when < oldest)
        m_stale.pop_front();
}

}  // namespace s::platform::linux_impl
