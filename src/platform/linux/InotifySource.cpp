#include "platform/linux/InotifySource.h"

#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/EventPort.h"
#include "platform/linux/Descriptors.h"
#include "platform/linux/FileClock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

// A read that left room for the largest event emptied the queue.
constexpr std::size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
constexpr int kScanEntriesPerFill = 2048;
// While directories are left unwatched by the watch limit, they are tried again this often (the
// limit may have been raised, or another program's watches freed).
constexpr auto kBlindRetryInterval = std::chrono::seconds(1);
constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

InotifySource::InotifySource(const std::string& directory)
    : m_watches(directory, m_output), m_scanner(m_watches, m_output), m_events(kLargestEvent)
{
}

int InotifySource::open(const std::string& directory, std::unique_ptr<IChangeSource>& source)
{
    std::unique_ptr<InotifySource> self(new (std::nothrow) InotifySource(directory));
    if (!self || !self->m_events.isReady())
        return kErrorOutOfMemory;
    self->m_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (self->m_timer < 0)
        return errorFromErrno(errno);
    int error = self->m_watches.open();
    if ((error == kErrorFileNotFound || error == kErrorPathNotFound) && self->m_watches.descriptor() >= 0) {
        // Not there yet: watched from the moment it appears. One made meanwhile is watched now.
        const InotifyPathWait::State state = self->waitForTop();
        if (state == InotifyPathWait::State::Failed)
            return self->m_wait->error();
        self->m_waiting = state == InotifyPathWait::State::Waiting;
        error = self->m_waiting ? kErrorSuccess : self->m_watches.watchTop();
    }
    if (error != kErrorSuccess)
        return error;
    // A failure of the top itself is the caller's result, not a notice.
    ChangeNotice ignored;
    while (self->m_output.takeNotice(ignored)) {
    }
    self->m_drainedAt = fileClockNow();
    source = std::move(self);
    return kErrorSuccess;
}

InotifySource::~InotifySource()
{
    if (m_port != nullptr) {
        m_port->removeDescriptor(m_watches.descriptor());
        m_port->removeDescriptor(m_timer);
    }
    closeQuietly(m_timer);
}

int InotifySource::attach(EventPort& port, void* key)
{
    int error = port.addDescriptor(m_watches.descriptor(), key);
    if (error != kErrorSuccess)
        return error;
    error = port.addDescriptor(m_timer, key);
    if (error != kErrorSuccess) {
        port.removeDescriptor(m_watches.descriptor());
        return error;
    }
    m_port = &port;
    m_key = key;
    if (!m_waiting)
        m_scanner.queue({m_watches.tree().top()->key, Mode::Silent, nullptr, 0});
    return kErrorSuccess;
}

void InotifySource::finish()
{
    m_finishing = true;
    m_scanner.dropSilent();
}

FillResult InotifySource::fill(std::byte* buffer, std::size_t capacity)
{
    m_output.begin(buffer, capacity);
    std::uint64_t expirations = 0;
    while (::read(m_timer, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }

    if (!m_output.stopped() && !m_dormant) {
        m_scanner.runNewDirectories(kScanEntriesPerFill, !m_events.empty());
        processEvents();
        // While an old name is held, the queue is read on: what comes settles it.
        if (!m_output.stopped() && (m_events.empty() || m_holding)) {
            if (const int error = readEvents(); error != kErrorSuccess)
                m_failure = error;
            processEvents();
        }
        if (m_events.empty()) {
            // Every event read is handled: nothing noted about them can lie ahead any more.
            m_scanner.eventsHandled();
            m_arrivals.eventsHandled();
            // Everything queued was read and handled: a partner still missing is late.
            if (m_events.drained())
                expireMoves(m_finishing);
        }
        if (!m_finishing && m_watches.tree().blindCount() > 0 && Clock::now() >= m_blindRetry)
            retryBlind();
        m_scanner.runRest(kScanEntriesPerFill, !m_events.empty());
        unsigned generation = 0;
        if (m_scanner.takeFinishedLook(generation))
            sweepAfterLook(generation);
        giveBlindNotice();
    }
    armTimer();

    FillResult result;
    result.bytes = m_output.bytes();
    result.failure = m_failure;
    result.more = result.failure == 0 && (m_output.stopped() || (!m_events.empty() && !m_holding) || !m_events.drained() ||
                                          m_scanner.busy() || (m_finishing && !m_pairing.empty()));
    return result;
}

std::uint64_t InotifySource::discard()
{
    std::uint64_t count = 0;
    Event event{};
    do {
        while (takeEvent(event))
            ++count;
    } while (m_events.read(m_watches.descriptor()) == kErrorSuccess && !m_events.empty());
    return count;
}

int InotifySource::readEvents()
{
    const std::int64_t startedAt = fileClockNow();
    const Clock::time_point readStart = Clock::now();
    const std::size_t before = m_events.unread().size();
    const int error = m_events.read(m_watches.descriptor());
    if (error != kErrorSuccess)
        return error;
    // A read that brings an overflow ends the stretch whose changes may be lost; it began when
    // the queue was last read empty before it. Directories moved or removed are noted for the
    // look ahead of new directories.
    bool overflow = false;
    const std::span<const std::byte> added = m_events.unread().subspan(before);
    const std::uint64_t start = m_events.streamPosition() + before;
    Event event;
    for (std::size_t at = 0, size = 0; at < added.size(); at += size) {
        size = parseInotifyEvent(added.subspan(at), event);
        if (size == 0)
            break;
        overflow = overflow || (event.mask & IN_Q_OVERFLOW) != 0;
        m_arrivals.noteRead(event, start + at);
        m_partners.noteRead(event);
    }
    m_partners.noteReadEnd(m_events.streamPosition() + m_events.unread().size(), readStart, m_events.drained());
    if (overflow && !m_overflowRead) {
        m_overflowRead = true;
        m_overflowFrom = m_drainedAt;
    }
    // A stretch that starts with this read may hold changes this read already reported (made
    // after it started, or within the same tick of the coarse file clock as an earlier read):
    // their names stay noted so that a look after a later overflow does not report them again.
    if (m_events.drained()) {
        m_scanner.queueRead();
        if (!m_overflowRead) {
            m_drainedAt = startedAt;
            m_seen.forgetBefore(startedAt);
        }
    }
    m_seen.startRead(fileClockNow());
    return kErrorSuccess;
}

bool InotifySource::readQueue()
{
    for (;;) {
        const std::size_t before = m_events.unread().size();
        if (const int error = readEvents(); error != kErrorSuccess) {
            m_failure = error;
            return false;
        }
        if (m_events.drained())
            return true;
        // The buffer cannot grow any further.
        if (m_events.unread().size() == before)
            return false;
    }
}

bool InotifySource::peekEvent(Event& event)
{
    if (parseInotifyEvent(m_events.unread(), event) != 0)
        return true;
    m_events.clear();
    m_partners.clear();
    return false;
}

bool InotifySource::takeEvent(Event& event)
{
    // The name is viewed in the buffer: whatever reads ahead while an event is handled (a
    // directory's arrival) copies it first.
    const std::size_t size = parseInotifyEvent(m_events.unread(), event);
    if (size == 0) {
        m_events.clear();
        m_partners.clear();
        return false;
    }
    m_events.take(size);
    m_partners.noteTaken(event, m_events.streamPosition());
    return true;
}

void InotifySource::processEvents()
{
    m_holding = false;
    Event event{};
    while (!m_output.stopped() && peekEvent(event)) {
        bool left = false;
        if ((event.mask & IN_MOVED_FROM) != 0 && !m_dormant) {
            const MovePartners::Fate fate = oldNameFate(event);
            if (fate == MovePartners::Fate::Waits) {
                m_holding = true;
                return;
            }
            // The queue was read since: the event is looked at again where the buffer has it now.
            if (fate == MovePartners::Fate::ReadAgain)
                continue;
            left = fate == MovePartners::Fate::Left;
        }
        takeEvent(event);
        if (m_dormant)
            continue;
        handleEvent(event, left);
        if (m_scanner.newDirectoriesPending())
            m_scanner.runNewDirectories(kScanEntriesPerFill, !m_events.empty());
    }
}

MovePartners::Fate InotifySource::oldNameFate(const Event& event)
{
    InotifyWatchTree& tree = m_watches.tree();
    Node* node = m_waiting ? nullptr : tree.find(event.wd);
    if (node == nullptr || !tree.inTree(node) || event.name.empty())
        return MovePartners::Fate::Pairs;
    // A watched directory's own watch reports its move once both halves are queued.
    const Node* self = (event.mask & IN_ISDIR) != 0 ? tree.child(node, event.name) : nullptr;
    const MovePartners::Answer answer = m_partners.fate(m_events.streamPosition(), event.cookie,
                                                        self != nullptr && self->key >= 0 ? self->key : -1,
                                                        Clock::now(), m_finishing);
    if (answer.fate == MovePartners::Fate::Waits)
        m_holdUntil = answer.until;
    // A queue that cannot be read empty leaves the old name to the pairing's long wait.
    if (answer.fate == MovePartners::Fate::ReadAgain && !readQueue())
        return MovePartners::Fate::Pairs;
    return answer.fate;
}

void InotifySource::handleEvent(const Event& event, bool movedOut)
{
    if (m_waiting) {
        onWaitEvent(event);
        return;
    }
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
        onOverflow();
        return;
    }
    InotifyWatchTree& tree = m_watches.tree();
    Node* node = tree.find(event.wd);
    if (node == nullptr) {
        // An ancestor of the watched directory moved: the watched path names it no more.
        if ((event.mask & IN_MOVE_SELF) != 0 && m_watches.isAncestorWatch(event.wd))
            topGone();
        return;
    }
    if ((event.mask & (IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        onNodeEvent(node, event.mask);
        return;
    }
    // Changes of a watched directory itself come again, with its name, from its parent; a
    // directory that left the tree reports nothing.
    if (event.name.empty() || !tree.inTree(node))
        return;
    noteSeen(event);
    const bool isDirectory = (event.mask & IN_ISDIR) != 0;
    // An old name still waiting for its partner left the tree before this: its removal comes first.
    flushMovesOf(event.wd, event.name, (event.mask & IN_MOVED_TO) != 0 ? event.cookie : 0);
    if ((event.mask & IN_CREATE) != 0)
        onCreated(node, event.name, isDirectory);
    if ((event.mask & IN_MOVED_FROM) != 0) {
        m_scanner.forgetName(event.wd, event.name);
        if (movedOut)
            leftTree(event.wd, event.name, isDirectory);
        else
            m_pairing.add(event.cookie, event.wd, event.name, isDirectory, Clock::now());
    }
    if ((event.mask & IN_MOVED_TO) != 0)
        onMovedTo(node, event.name, event.cookie, isDirectory);
    if ((event.mask & (IN_MODIFY | IN_ATTRIB)) != 0)
        m_output.emit(kChangeModified, relative(node), event.name);
    if ((event.mask & IN_DELETE) != 0)
        onDeleted(node, event.name, isDirectory);
}

void InotifySource::noteSeen(const Event& event)
{
    NamesSeen::Said said = NamesSeen::kOther;
    if ((event.mask & IN_CREATE) != 0)
        said = NamesSeen::kAdded;
    else if ((event.mask & (IN_MODIFY | IN_ATTRIB)) != 0)
        said = NamesSeen::kModified;
    m_seen.note(event.wd, event.name, said);
}

void InotifySource::onOverflow()
{
    // The changes made while events were dropped are looked for in the whole tree: what was
    // created or written since the queue was last read empty, and not named by an event read
    // since, is reported. What was removed or renamed meanwhile cannot be told.
    auto look = std::make_shared<LossWindow>();
    look->from = m_overflowRead ? m_overflowFrom : m_drainedAt;
    look->until = preciseClockNow();
    look->seen.merge(m_seen);
    if (m_look && m_look->generation == m_scanner.currentGeneration()) {
        // A look still under way: the new one covers both stretches.
        look->from = std::min(look->from, m_look->from);
        look->seen.merge(m_look->seen);
    }
    look->seen.sort();
    look->generation = m_scanner.newGeneration();
    m_overflowRead = false;
    m_look = look;
    m_scanner.queue({m_watches.tree().top()->key, Mode::Recover, std::move(look), 0});
    ChangeNotice notice;
    notice.error = kErrorChangesLost;
    notice.lost = true;
    notice.rescan = true;
    m_output.notice(std::move(notice));
}

void InotifySource::onNodeEvent(Node* node, std::uint32_t mask)
{
    InotifyWatchTree& tree = m_watches.tree();
    if (node == tree.top()) {
        topGone();
        return;
    }
    if ((mask & IN_IGNORED) != 0) {
        // The kernel dropped the watch (its directory is gone): one more may be had now.
        forget(node, false);
        if (tree.blindCount() > 0)
            m_blindRetry = Clock::time_point{};
    } else if ((mask & IN_MOVE_SELF) != 0 && tree.inTree(node)) {
        movedSelf(node);
    }
}

void InotifySource::onCreated(Node* node, std::string_view name, bool isDirectory)
{
    if (m_scanner.takeCreate(node->key, name))
        return;
    m_arrivals.nameReplaced(node->key, name);
    m_output.emit(kChangeAdded, relative(node), name, entryKindOf(isDirectory));
    if (isDirectory)
        m_arrivals.arrive(node->key, name, Mode::ReportAll);
}

void InotifySource::onDeleted(Node* node, std::string_view name, bool isDirectory)
{
    const std::string& where = relative(node);
    if (m_scanner.knownName(node->key, name) == InotifyScanner::Known::No) {
        // Made in a new directory before its watch and gone before it was read: never reported.
        m_output.emit(kChangeAdded, where, name, entryKindOf(isDirectory));
        if (isDirectory)
            goneUnread(where, name);
    }
    m_scanner.forgetName(node->key, name);
    m_arrivals.nameGone(node->key, name);
    // What left the directory before it went is removed before it.
    if (isDirectory) {
        Node* child = m_watches.tree().child(node, name);
        if (child != nullptr && !namesNode(node, name, *child))
            forget(child, false);
    }
    m_output.emit(kChangeRemoved, relative(node), name);
}

void InotifySource::onMovedTo(Node* node, std::string_view name, std::uint32_t cookie, bool isDirectory)
{
    InotifyWatchTree& tree = m_watches.tree();
    const std::optional<RenamePairing::OldName> old = m_pairing.takePartner(cookie);
    Node* from = old ? tree.find(old->directory) : nullptr;
    m_arrivals.nameReplaced(node->key, name);
    if (from == nullptr || !tree.inTree(from)) {
        // Moved in from outside the tree: an addition; what came with a directory is not new.
        m_output.emit(kChangeAdded, relative(node), name, entryKindOf(isDirectory));
        if (isDirectory)
            m_arrivals.arrive(node->key, name, Mode::Silent);
        return;
    }
    m_output.emitRename(relative(from), old->name, tree.relativePath(node, m_otherRelative), name,
                        entryKindOf(isDirectory));
    if (!isDirectory)
        return;
    if (m_arrivals.followRename(from->key, old->name, node->key, name))
        return;
    if (Node* child = tree.child(from, old->name); child != nullptr && !InotifyWatchTree::isBelow(node, child)) {
        moveNode(child, node, name);
        return;
    }
    m_arrivals.arrive(node->key, name, Mode::Silent);
}

InotifyArrivals::Attempt InotifySource::watchArrival(int parentKey, const std::string& name, bool byPath)
{
    using Opened = InotifyArrivals::Opened;
    const Node* parent = m_watches.tree().find(parentKey);
    if (parent == nullptr)
        return {};
    int descriptor = -1;
    if (byPath) {
        const std::string& where = relative(parent);
        descriptor = m_watches.openDirectory(where.empty() ? name : where + "/" + name, false);
        // A path that leads nowhere says nothing about the name: a move the kernel has queued but
        // not handed out yet may have taken the parent away, so the parent is asked then too.
        byPath = descriptor >= 0 || (errno != ENOENT && errno != ENOTDIR);
    }
    if (!byPath) {
        const int parentDescriptor = m_watches.openNode(*parent);
        if (parentDescriptor < 0)
            return {errno == ESTALE || errno == ENOENT ? Opened::Unreachable : Opened::Refused, {}, false};
        descriptor = ::openat(parentDescriptor, name.c_str(), kDirectoryOpenFlags | O_NOFOLLOW);
        const int openError = errno;
        ::close(parentDescriptor);
        errno = openError;
    }
    const std::string& where = relative(parent);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {Opened::Gone, {}, false};
        if (errno == EACCES || errno == EPERM)
            m_output.notice(kErrorAccessDenied, false, where, name);
        return {};
    }
    const InotifyWatches::Watch watch = m_watches.watch(descriptor, where, name);
    ::close(descriptor);
    if (watch.outcome == InotifyWatches::Outcome::Failed)
        return {};
    return {Opened::Watched, watch, byPath};
}

void InotifySource::unwatchArrival(int key)
{
    m_watches.unwatch({key});
}

bool InotifySource::inTree(int key) const
{
    const Node* node = m_watches.tree().find(key);
    return node != nullptr && m_watches.tree().inTree(node);
}

void InotifySource::placeArrival(int parentKey, std::string_view name, Mode mode, const InotifyWatches::Watch& watch)
{
    InotifyWatchTree& tree = m_watches.tree();
    Node* parent = tree.find(parentKey);
    if (parent == nullptr)
        return;
    if (watch.outcome == InotifyWatches::Outcome::Known) {
        placeKnown(parent, name, mode, watch.key);
        return;
    }
    const bool limit = watch.outcome == InotifyWatches::Outcome::Limit;
    Node* child = tree.add(limit ? tree.blindKey() : watch.key, parent, name, watch.inode, m_forgotten);
    forgetKeys(true);
    if (limit)
        child->blindSince = fileClockNow();
    child->generation = m_scanner.currentGeneration();
    m_scanner.queue({child->key, mode, nullptr, 0});
}

void InotifySource::placeKnown(Node* parent, std::string_view name, Mode mode, int key)
{
    Node* known = m_watches.tree().find(key);
    if (known == nullptr || InotifyWatchTree::isBelow(parent, known))
        return;
    // A directory that moved out of the tree and came back before its watches were dropped is
    // watched on; one the tree placed elsewhere is where the kernel says.
    const bool cameBack = m_pairing.findLeftNode(known->key) != nullptr;
    m_pairing.forgetLeftNode(known->key);
    moveNode(known, parent, name);
    if (cameBack)
        m_scanner.queue({known->key, Mode::Silent, nullptr, 0, true});
    else if (mode == Mode::ReportAll && known->foundSilently)
        // Made while watched, but a scan that reports nothing (the first look) got to it first.
        m_scanner.readAgain(*known);
}

void InotifySource::lostUnread(int parentKey, std::string_view name)
{
    if (const Node* parent = m_watches.tree().find(parentKey))
        goneUnread(relative(parent), name);
}

void InotifySource::goneUnread(std::string_view where, std::string_view name)
{
    ChangeNotice notice;
    notice.error = kErrorDeletePending;
    notice.lost = true;
    notice.name.assign(where);
    if (!notice.name.empty() && !name.empty())
        notice.name.push_back('/');
    notice.name.append(name);
    notice.count = 1;
    m_output.notice(std::move(notice));
}

void InotifySource::expireMoves(bool all)
{
    m_oldNames.clear();
    if (all)
        m_pairing.takeAll(m_oldNames);
    else
        m_pairing.takeExpired(Clock::now(), m_oldNames);
    InotifyWatchTree& tree = m_watches.tree();
    for (const RenamePairing::OldName& old : m_oldNames) {
        if (old.leftNode >= 0) {
            // Its removal was given when it left; its watches are dropped now.
            if (Node* left = tree.find(old.leftNode))
                forget(left, true);
        } else {
            leftTree(old.directory, old.name, old.isDirectory);
        }
    }
}

void InotifySource::leftTree(int directory, std::string_view name, bool isDirectory)
{
    InotifyWatchTree& tree = m_watches.tree();
    Node* from = tree.find(directory);
    if (from == nullptr)
        return;
    m_arrivals.nameGone(directory, name);
    if (isDirectory) {
        if (Node* child = tree.child(from, name))
            forget(child, true);
    }
    m_output.emit(kChangeRemoved, relative(from), name);
}

void InotifySource::flushMovesOf(int directory, std::string_view name, std::uint32_t partnerCookie)
{
    m_oldNames.clear();
    m_pairing.takeNamed(directory, name, partnerCookie, m_oldNames);
    for (const RenamePairing::OldName& old : std::vector<RenamePairing::OldName>(std::move(m_oldNames)))
        leftTree(old.directory, old.name, old.isDirectory);
}

void InotifySource::flushMovesUnder(const Node* node)
{
    InotifyWatchTree& tree = m_watches.tree();
    std::vector<RenamePairing::OldName> under;
    m_pairing.takeWhere(
        [&](int directory) {
            const Node* from = tree.find(directory);
            return from != nullptr && InotifyWatchTree::isBelow(from, node);
        },
        under);
    for (const RenamePairing::OldName& old : under) {
        if (Node* from = tree.find(old.directory))
            m_output.emit(kChangeRemoved, relative(from), old.name);
    }
}

void InotifySource::movedSelf(Node* node)
{
    // Its old name was read without a partner: it moved out of the tree. Its watches are kept a
    // while (the rename partner wait), in case it comes back in under some name.
    if (m_pairing.findDirectory(node->parent->key, node->name) == nullptr)
        return;
    // Names that left it before it did go first.
    flushMovesUnder(node);
    m_output.emit(kChangeRemoved, relative(node->parent), node->name);
    RenamePairing::OldName* old = m_pairing.findDirectory(node->parent->key, node->name);
    m_watches.tree().cutOff(node);
    if (old != nullptr)
        old->leftNode = node->key;
}

void InotifySource::moveNode(Node* node, Node* parent, std::string_view name)
{
    m_watches.tree().move(node, parent, name, m_forgotten);
    forgetKeys(true);
    // A look at the tree under way may have passed the place it comes to.
    if (m_scanner.lookRunning())
        m_scanner.markSubtree(*node, m_scanner.currentGeneration());
}

void InotifySource::forget(Node* node, bool removeWatches)
{
    // Names that left these directories before them are removed first.
    flushMovesUnder(node);
    m_watches.tree().forget(node, m_forgotten);
    // A directory gone from the file system has lost its watch, and so has all below it.
    forgetKeys(removeWatches);
}

void InotifySource::forgetKeys(bool removeWatches)
{
    if (removeWatches)
        m_watches.unwatch(m_forgotten);
    for (int key : m_forgotten) {
        m_scanner.forgetDirectory(key);
        m_arrivals.forgetParent(key);
        m_pairing.forgetLeftNode(key);
    }
    m_forgotten.clear();
}

void InotifySource::sweepAfterLook(unsigned generation)
{
    // Directories the look did not find went while events were lost (removed, or moved out of
    // the tree): their watches would report them under a path they no longer have.
    InotifyWatchTree& tree = m_watches.tree();
    std::vector<int> missing;
    tree.forEach([&](const Node& node) {
        if (node.generation < generation && &node != tree.top() && tree.inTree(&node))
            missing.push_back(node.key);
    });
    for (int key : missing) {
        if (Node* node = tree.find(key); node != nullptr && tree.inTree(node))
            forget(node, true);
    }
}

bool InotifySource::namesNode(Node* parent, std::string_view name, const Node& node)
{
    // A directory made, removed and made again before the events were read: the node may have
    // been made for the one there now.
    struct stat attributes {};
    return ::lstat(m_watches.fullPath(relative(parent), name).c_str(), &attributes) == 0 &&
           S_ISDIR(attributes.st_mode) && attributes.st_ino == node.inode;
}

void InotifySource::retryBlind()
{
    m_blindRetry = Clock::now() + kBlindRetryInterval;
    InotifyWatchTree& tree = m_watches.tree();
    // Top-most first: the look at a directory watched at last takes its blind subdirectories.
    std::vector<int> candidates;
    tree.forEach([&](const Node& node) {
        if (node.blind() && node.parent != nullptr && !node.parent->blind() && tree.inTree(&node))
            candidates.push_back(node.key);
    });
    for (int key : candidates) {
        Node* node = tree.find(key);
        if (node == nullptr)
            continue;
        const int descriptor = m_watches.openNode(*node);
        if (descriptor < 0)
            continue;
        const std::string where = relative(node->parent);
        const InotifyWatches::Watch watch = m_watches.watch(descriptor, where, node->name);
        ::close(descriptor);
        if (watch.outcome == InotifyWatches::Outcome::Limit)
            return;
        if (watch.outcome != InotifyWatches::Outcome::New)
            continue;
        // What was created or written in it while it could not be watched is reported.
        auto look = std::make_shared<LossWindow>();
        look->from = node->blindSince;
        look->until = preciseClockNow();
        tree.rekey(node, watch.key);
        m_scanner.queue({watch.key, Mode::Recover, std::move(look), 0});
    }
}

void InotifySource::giveBlindNotice()
{
    const std::size_t blind = m_watches.tree().blindCount();
    // Told once the scans are done, so that one notice gives the whole count.
    if (blind != m_blindTold && !m_scanner.busy()) {
        ChangeNotice notice;
        notice.error = kErrorWatchLimit;
        notice.lost = blind > 0;
        notice.count = blind;
        m_output.notice(std::move(notice));
        m_blindTold = blind;
    }
}

void InotifySource::topGone()
{
    if (m_dormant || m_waiting)
        return;
    // The watched path no longer names this directory: what happens to it now is elsewhere, and
    // the path is watched for a directory to come there again.
    m_output.emit(kChangeRemoved, {}, {});
    m_output.notice(kErrorPathNotFound, false, {}, {});
    m_watches.unwatchAll();
    m_oldNames.clear();
    m_pairing.takeAll(m_oldNames);
    m_oldNames.clear();
    m_arrivals.clear();
    m_scanner.clear();
    m_look.reset();
    m_overflowRead = false;
    if (m_blindTold > 0) {
        // None of the old tree's directories is left unwatched.
        m_blindTold = 0;
        ChangeNotice notice;
        notice.error = kErrorWatchLimit;
        m_output.notice(std::move(notice));
    }
    afterWait(waitForTop());
}

InotifyPathWait::State InotifySource::waitForTop()
{
    if (!m_wait)
        m_wait = std::make_unique<InotifyPathWait>(m_watches.descriptor(), m_watches.root());
    m_waiting = true;
    return m_wait->start();
}

void InotifySource::onWaitEvent(const Event& event)
{
    // An overflow may have taken the event that told of the arrival: the path is looked at again.
    if ((event.mask & IN_Q_OVERFLOW) != 0)
        afterWait(m_wait->start());
    else if (m_wait->owns(event.wd))
        afterWait(m_wait->onEvent(event.mask, event.name));
    // Anything else is of the watches dropped when the directory went.
}

void InotifySource::afterWait(InotifyPathWait::State state)
{
    if (state == InotifyPathWait::State::Waiting)
        return;
    m_waiting = false;
    if (state == InotifyPathWait::State::Arrived) {
        topBack(m_wait->arrivedMade());
    } else {
        m_dormant = true;
    }
}

void InotifySource::topBack(bool made)
{
    const int error = m_watches.watchTop();
    if (error == kErrorFileNotFound || error == kErrorPathNotFound) {
        // Gone again before it could be watched.
        afterWait(waitForTop());
        return;
    }
    if (error != kErrorSuccess) {
        // One that cannot be read was named in a notice already.
        if (error != kErrorAccessDenied)
            m_output.notice(error, false, {}, {});
        m_dormant = true;
        return;
    }
    m_output.emit(kChangeAdded, {}, {}, EntryKind::Directory);
    // Made there: what was made in it before its watch is new. Moved there: it came with it.
    m_scanner.queue({m_watches.tree().top()->key, made ? Mode::ReportAll : Mode::Silent, nullptr, 0});
}

void InotifySource::armTimer()
{
    std::optional<Clock::time_point> due = m_pairing.nextDeadline();
    if (m_holding && (!due || m_holdUntil < *due))
        due = m_holdUntil;
    if (!m_dormant && !m_finishing && m_watches.tree().blindCount() > 0 && (!due || m_blindRetry < *due))
        due = m_blindRetry;
    itimerspec when{};
    if (due) {
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(due->time_since_epoch()).count();
        when.it_value.tv_sec = static_cast<time_t>(since / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(since % 1000000000);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
    }
    ::timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &when, nullptr);
}

}  // namespace s::platform::linux_impl
