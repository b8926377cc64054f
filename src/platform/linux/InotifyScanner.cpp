#include "platform/linux/InotifyScanner.h"

#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/FileClock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

using Node = InotifyWatches::Node;

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
// A scan whose path does not lead to its directory waits for the events this many times.
constexpr int kRetries = 3;

std::int64_t nanoseconds(const statx_timestamp& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

InotifyScanner::InotifyScanner(InotifyWatches& watches, ChangeOutput& output) : m_watches(watches), m_output(output) {}

InotifyScanner::~InotifyScanner()
{
    close(m_new);
    close(m_rest);
}

void InotifyScanner::queue(Task task)
{
    if (task.mode == Mode::Recover && task.window && task.window->generation != 0 &&
        task.window->generation == m_generation)
        m_lookRunning = m_generation;
    // From now on the names the directory's own events report are kept, so that the scan does
    // not report them again.
    if (task.mode == Mode::ReportAll)
        m_reported.try_emplace(task.key);
    (task.mode == Mode::ReportAll ? m_new : m_rest).queue.push_back(std::move(task));
}

bool InotifyScanner::busy() const
{
    return newDirectoriesPending() || m_rest.directory != nullptr || !m_rest.queue.empty();
}

bool InotifyScanner::newDirectoriesPending() const
{
    return m_new.directory != nullptr || !m_new.queue.empty();
}

void InotifyScanner::clear()
{
    for (Scan* scan : {&m_new, &m_rest}) {
        close(*scan);
        scan->queue.clear();
    }
    m_reported.clear();
    m_reportedDone.clear();
    m_reportedBeforeRead.clear();
    m_lookRunning = 0;
}

void InotifyScanner::dropSilent()
{
    auto& tasks = m_rest.queue;
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const Task& t) { return t.mode == Mode::Silent; }),
                tasks.end());
    if (m_rest.directory != nullptr && m_rest.task.mode == Mode::Silent)
        close(m_rest);
}

void InotifyScanner::runNewDirectories(int budget, bool eventsPending)
{
    run(m_new, budget, eventsPending);
}

void InotifyScanner::runRest(int budget, bool eventsPending)
{
    run(m_rest, budget, eventsPending);
}

void InotifyScanner::close(Scan& scan)
{
    if (scan.directory != nullptr)
        ::closedir(scan.directory);
    scan.directory = nullptr;
    scan.task = Task{};
}

bool InotifyScanner::start(Scan& scan, bool eventsPending)
{
    InotifyWatchTree& tree = m_watches.tree();
    m_waiting.clear();
    bool started = false;
    while (!started && !scan.queue.empty()) {
        Task task = std::move(scan.queue.front());
        scan.queue.pop_front();
        Node* node = tree.find(task.key);
        if (node == nullptr || !tree.inTree(node))
            continue;
        // A newer look at the tree after a loss covers what an older one had left.
        const unsigned generation = task.window ? task.window->generation : 0;
        if (task.mode == Mode::Recover && generation != 0 && generation != m_generation)
            continue;
        // Which directory the path leads to is made sure of when its entries are read.
        const int descriptor = m_watches.openDirectory(m_watches.relativePath(node), node == tree.top());
        if (descriptor < 0) {
            if (errno == ENOENT) {
                wait(std::move(task), *node, eventsPending, m_waiting);
                continue;
            }
            if (errno == EACCES || errno == EPERM)
                m_output.notice(kErrorAccessDenied, false, m_watches.relativePath(node), {});
            if (generation != 0)
                markSubtree(*node, generation);
            continue;
        }
        scan.directory = ::fdopendir(descriptor);
        if (scan.directory == nullptr) {
            ::close(descriptor);
            continue;
        }
        scan.relative = m_watches.relativePath(node);
        scan.verified = false;
        if (generation != 0)
            node->generation = generation;
        scan.task = std::move(task);
        started = true;
    }
    // Those that wait keep their place before the rest.
    scan.queue.insert(scan.queue.begin(), std::make_move_iterator(m_waiting.begin()),
                      std::make_move_iterator(m_waiting.end()));
    m_waiting.clear();
    return started;
}

void InotifyScanner::run(Scan& scan, int budget, bool eventsPending)
{
    InotifyWatchTree& tree = m_watches.tree();
    if (scan.directory != nullptr) {
        // Renames read since the directory was opened may have moved it.
        if (const Node* current = tree.find(scan.task.key))
            scan.relative = m_watches.relativePath(current);
    }
    while (budget > 0 && !m_output.stopped()) {
        if (scan.directory == nullptr && !start(scan, eventsPending))
            return;
        Node* node = tree.find(scan.task.key);
        if (node == nullptr || !tree.inTree(node)) {
            // The directory went away, or out of the tree, while it was read.
            close(scan);
            continue;
        }
        errno = 0;
        const dirent* found = ::readdir(scan.directory);
        if (!scan.verified && !verify(scan, *node, found)) {
            // The path led elsewhere: renames not read yet have moved the directory.
            Task task = std::move(scan.task);
            close(scan);
            std::vector<Task> waiting;
            wait(std::move(task), *node, eventsPending, waiting);
            scan.queue.insert(scan.queue.begin(), std::make_move_iterator(waiting.begin()),
                              std::make_move_iterator(waiting.end()));
            return;
        }
        if (found == nullptr) {
            finish(scan);
            continue;
        }
        --budget;
        entry(scan, *node, *found);
    }
}

bool InotifyScanner::verify(Scan& scan, const Node& node, const dirent* first)
{
    // The listing's "." carries the directory's inode, which spares a question to the file
    // system; where it does not come first, or disagrees, the open directory is asked.
    if (first != nullptr && std::string_view(first->d_name) == "." && first->d_ino == node.inode) {
        scan.verified = true;
        return true;
    }
    struct stat attributes {};
    scan.verified = ::fstat(::dirfd(scan.directory), &attributes) == 0 && attributes.st_ino == node.inode;
    return scan.verified;
}

void InotifyScanner::wait(Task task, const Node& node, bool eventsPending, std::vector<Task>& waiting)
{
    // Renamed or removed: the events say where it went. It waits for them; once they are all
    // handled, a few more tries are left for those not read yet.
    if (!eventsPending)
        ++task.retries;
    if (task.retries <= kRetries)
        waiting.push_back(std::move(task));
    else if (task.mode == Mode::ReportAll)
        m_output.notice(ChangeNotice{kErrorDeletePending, true, m_watches.relativePath(&node), 1, false});
}

void InotifyScanner::finish(Scan& scan)
{
    if (m_reported.count(scan.task.key) != 0)
        m_reportedDone.push_back(scan.task.key);
    close(scan);
}

void InotifyScanner::entry(Scan& scan, Node& node, const dirent& found)
{
    const std::string_view name(found.d_name);
    if (name == "." || name == "..")
        return;
    const int directory = ::dirfd(scan.directory);
    EntryKind kind = entryKindOf(found.d_type == DT_DIR);
    if (found.d_type == DT_UNKNOWN) {
        struct stat attributes {};
        kind = ::fstatat(directory, found.d_name, &attributes, AT_SYMLINK_NOFOLLOW) == 0
                   ? entryKindOf(S_ISDIR(attributes.st_mode))
                   : EntryKind::Unknown;
    }
    if (kind == EntryKind::Directory) {
        directoryEntry(scan, node, name, directory);
        return;
    }
    switch (scan.task.mode) {
    case Mode::Silent:
        break;
    case Mode::ReportAll:
        report(scan, node, name, kind, found.d_type == DT_REG || found.d_type == DT_UNKNOWN);
        break;
    case Mode::Recover:
        recover(scan, node, name, directory, kind);
        break;
    }
}

void InotifyScanner::directoryEntry(Scan& scan, Node& node, std::string_view name, int directory)
{
    InotifyWatchTree& tree = m_watches.tree();
    const Mode mode = scan.task.mode;
    const LossWindow* window = scan.task.window.get();
    const std::string entryName(name);
    const int descriptor = ::openat(directory, entryName.c_str(), kDirectoryOpenFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        // Gone meanwhile: its removal comes with the events.
        if (errno == ENOENT)
            return;
        const int openError = errno;
        if (mode == Mode::ReportAll)
            report(scan, node, name, EntryKind::Directory, false);
        if (openError == EACCES || openError == EPERM)
            m_output.notice(kErrorAccessDenied, false, scan.relative, name);
        return;
    }
    const InotifyWatches::Watch watch = m_watches.watch(descriptor, scan.relative, name);
    ::close(descriptor);
    Node* known = tree.child(&node, name);
    if (watch.outcome == InotifyWatches::Outcome::Known) {
        Node* watched = tree.find(watch.key);
        if (mode == Mode::ReportAll && watched != nullptr && watched == known && watched->foundSilently) {
            // A scan that reports nothing got to it first, though it is new.
            report(scan, node, name, EntryKind::Directory, false);
            readAgain(*watched);
            return;
        }
        // A directory of the tree (or one an event got to first). After a loss it may be found
        // where the lost events took it.
        if (mode != Mode::Recover || watched == nullptr || InotifyWatchTree::isBelow(&node, watched))
            return;
        if (watched->parent != &node || watched->name != name) {
            tree.move(watched, &node, name, m_forgotten);
            m_watches.unwatch(m_forgotten);
            m_forgotten.clear();
        }
        if (window->generation != 0)
            watched->generation = window->generation;
        queue(Task{watched->key, mode, scan.task.window, 0});
        return;
    }
    const bool limit = watch.outcome == InotifyWatches::Outcome::Limit;
    if (!limit && watch.outcome != InotifyWatches::Outcome::New) {
        // Not to be watched (another mount, no permission): only reported where it is new.
        if (mode == Mode::ReportAll)
            report(scan, node, name, EntryKind::Directory, false);
        return;
    }
    if (known != nullptr && known->blind() && known->inode == watch.inode) {
        // A directory that could not be watched before.
        if (!limit) {
            tree.rekey(known, watch.key);
            if (mode == Mode::Recover) {
                auto own = std::make_shared<LossWindow>();
                own->from = std::min(known->blindSince, window->from);
                own->until = window->until;
                own->seen.merge(window->seen);
                own->seen.sort();
                own->generation = window->generation;
                queue(Task{known->key, mode, std::move(own), 0});
                return;
            }
        }
        if (window != nullptr && window->generation != 0)
            known->generation = window->generation;
        // No events followed what was below it while it was blind.
        queue(Task{known->key, mode, scan.task.window, 0, true});
        return;
    }
    if (known != nullptr && mode != Mode::Recover && !node.blind() && !scan.task.childrenStale) {
        // The name leads to another directory than the one its node stands for: the scan has
        // run ahead of the events, which move or remove that one and then bring this one, to be
        // watched and read as they say. Taking the name now would drop a directory that was
        // only renamed, with its watches and the scans still to read it.
        if (!limit)
            m_watches.unwatch({watch.key});
        return;
    }
    if (mode == Mode::ReportAll)
        report(scan, node, name, EntryKind::Directory, false);
    else if (mode == Mode::Recover && window->seen.said(node.key, name) == 0)
        m_output.emit(kChangeAdded, scan.relative, name, EntryKind::Directory);
    Node* child = tree.add(limit ? tree.blindKey() : watch.key, &node, name, watch.inode, m_forgotten);
    m_watches.unwatch(m_forgotten);
    m_forgotten.clear();
    if (limit)
        child->blindSince = fileClockNow();
    child->generation = window != nullptr && window->generation != 0 ? window->generation : m_generation;
    child->foundSilently = mode == Mode::Silent;
    queue(Task{child->key, mode, scan.task.window, 0});
}

void InotifyScanner::readAgain(Node& node)
{
    node.foundSilently = false;
    queue(Task{node.key, Mode::ReportAll, nullptr, 0});
}

void InotifyScanner::report(Scan& scan, Node& node, std::string_view name, EntryKind kind, bool maybeFile)
{
    NameMap& names = m_reported[node.key];
    // Its own create event, read before the scan came to it, reported it already.
    if (names.find(name) != names.end())
        return;
    names.emplace(std::string(name), true);
    // A file may have been written before the directory was watched: its record says that
    // nobody has looked, and the client, which asks about the file anyway for its size, looks.
    m_output.emit(kChangeAdded, scan.relative, name, kind, maybeFile ? kRecordContentUnseen : 0);
}

void InotifyScanner::recover(Scan& scan, Node& node, std::string_view name, int directory, EntryKind kind)
{
    const LossWindow& window = *scan.task.window;
    struct statx attributes {};
    if (::statx(directory, std::string(name).c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_SIZE | STATX_CTIME | STATX_BTIME, &attributes) != 0)
        return;
    const auto within = [&](std::int64_t time) { return time >= window.from && time < window.until; };
    const std::uint8_t said = window.seen.said(node.key, name);
    const bool written = S_ISREG(attributes.stx_mode) && attributes.stx_size > 0;
    const bool bornWithin = (attributes.stx_mask & STATX_BTIME) != 0 && within(nanoseconds(attributes.stx_btime));
    if (bornWithin) {
        if (said == 0) {
            m_output.emit(kChangeAdded, scan.relative, name, kind);
            if (written)
                m_output.emit(kChangeModified, scan.relative, name);
        } else if ((said & NamesSeen::kAdded) != 0 && (said & NamesSeen::kModified) == 0 && written) {
            // Its creation was read, the write that followed was lost.
            m_output.emit(kChangeModified, scan.relative, name);
        }
        return;
    }
    if (said == 0 && within(nanoseconds(attributes.stx_ctime)))
        m_output.emit(kChangeModified, scan.relative, name);
}

void InotifyScanner::markSubtree(Node& node, unsigned generation)
{
    m_watches.tree().forEachIn(node, [generation](Node& below) { below.generation = generation; });
}

bool InotifyScanner::takeFinishedLook(unsigned& generation)
{
    if (m_lookRunning == 0)
        return false;
    const auto ofLook = [this](const Task& task) {
        return task.mode == Mode::Recover && task.window && task.window->generation == m_lookRunning;
    };
    if (ofLook(m_rest.task) && m_rest.directory != nullptr)
        return false;
    if (std::any_of(m_rest.queue.begin(), m_rest.queue.end(), ofLook))
        return false;
    generation = m_lookRunning;
    m_lookRunning = 0;
    return true;
}

InotifyScanner::Known InotifyScanner::knownName(int key, std::string_view name) const
{
    if (m_reported.empty())
        return Known::Reported;
    const auto names = m_reported.find(key);
    if (names == m_reported.end())
        return Known::Reported;
    const auto found = names->second.find(name);
    if (found == names->second.end())
        return Known::No;
    return found->second ? Known::CreatePending : Known::Reported;
}

bool InotifyScanner::takeCreate(int key, std::string_view name)
{
    if (m_reported.empty())
        return false;
    const auto names = m_reported.find(key);
    if (names == m_reported.end())
        return false;
    const auto found = names->second.find(name);
    if (found == names->second.end()) {
        // Reported by its event: a later removal is of a name seen.
        names->second.emplace(std::string(name), false);
        return false;
    }
    const bool pending = found->second;
    found->second = false;
    return pending;
}

void InotifyScanner::forgetName(int key, std::string_view name)
{
    if (m_reported.empty())
        return;
    const auto names = m_reported.find(key);
    if (names == m_reported.end())
        return;
    const auto found = names->second.find(name);
    if (found != names->second.end())
        names->second.erase(found);
}

void InotifyScanner::queueRead()
{
    m_reportedBeforeRead.insert(m_reportedBeforeRead.end(), m_reportedDone.begin(), m_reportedDone.end());
    m_reportedDone.clear();
}

void InotifyScanner::eventsHandled()
{
    for (int key : m_reportedBeforeRead)
        m_reported.erase(key);
    m_reportedBeforeRead.clear();
}

void InotifyScanner::forgetDirectory(int key)
{
    m_reported.erase(key);
}

}  // namespace s::platform::linux_impl
