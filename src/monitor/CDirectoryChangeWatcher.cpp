/*
 * Runs directory watches on one worker thread that waits on an event port. A caller thread opens
 * the source, builds the dispatcher and the record, and then hands start and stop requests to the
 * worker. It does this by posting the record as the port key and waiting on the record's handshake
 * event while it holds the table lock. The worker answers in onRequest and reads through
 * readChanges, which queues the watch again, rests it in m_resting or rearms the port. Failed
 * watches leave the table only when the worker can take the table lock without blocking. Loss
 * counts for the watcher and for each watch are kept under m_lossLock.
 */
#include "monitor/CDirectoryChangeWatcher.h"

#include "foundation/IWaitPump.h"
#include "foundation/Thread.h"
#include "foundation/ThreadControl.h"
#include "monitor/CDelayedDirectoryChangeHandler.h"
#include "monitor/CDirWatchInfo.h"
#include "monitor/CDirectoryChangeHandler.h"
#include "platform/ChangeSource.h"
#include "platform/ErrorCodes.h"
#include "platform/EventPort.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

namespace {

using s::platform::EventPort;

s::platform::IChangeSourceFactory& systemChangeSources()
{
    // A function-local static, built on first use and shared by every watcher that has no factory
    // set.
    static s::platform::SystemChangeSources sources;
    return sources;
}

std::once_flag g_privilegesChecked;

template <class T>
void eraseValue(std::vector<T*>& items, T* value)
{
    items.erase(std::remove(items.begin(), items.end(), value), items.end());
}

}  // namespace

CDirectoryChangeWatcher::CDirectoryChangeWatcher(bool appHasGui, std::uint32_t filterFlags)
    : m_appHasGui(appHasGui), m_filterFlags(filterFlags)
{
}

CDirectoryChangeWatcher::~CDirectoryChangeWatcher()
{
    // removeAllWatches returns early when there is no worker and then leaves the port alone, so
    // the port is reset here as well.
    removeAllWatches();
    m_port.reset();
}

void CDirectoryChangeWatcher::onThreadStart() {}

void CDirectoryChangeWatcher::onThreadEnd() {}

void CDirectoryChangeWatcher::setChangeSourceFactory(s::platform::IChangeSourceFactory* factory)
{
    std::lock_guard lock(m_lock);
    m_factory = factory;
}

void CDirectoryChangeWatcher::setBufferCapacity(std::size_t capacity)
{
    std::lock_guard lock(m_lock);
    m_bufferCapacity = capacity;
}

void CDirectoryChangeWatcher::setReadBatchDelay(int milliseconds)
{
    // Negative values become 0, and a delay of 0 means a watch is rearmed at once instead of
    // resting.
    m_batchDelay = std::max(milliseconds, 0);
}

void CDirectoryChangeWatcher::holdReading(bool held)
{
    // Only a change from held to not held goes on. The watcher's own pointer is posted, which
    // monitorLoop routes to readHeldWatches. The table lock keeps removeAllWatches from resetting
    // the port between the check and the post.
    if (m_readingHeld.exchange(held) == held || held)
        return;
    // The worker's own key: it reads the watches that waited.
    const auto lock = lockTable();
    if (m_port)
        postSurely(this);
}

int CDirectoryChangeWatcher::addWatch(const std::string& directory, CDirectoryChangeHandler* handler, Missing missing)
{
    // Every exit stores its code as the platform's last error and returns it.
    const auto finish = [](int error) {
        s::platform::setLastError(error);
        return error;
    };
    if (directory.empty() || handler == nullptr)
        return finish(s::platform::kErrorInvalidParameter);
    // A path that is not a directory is accepted only when the caller asked to wait for it and
    // mayAppear allows it.
    if (!s::platform::isDirectory(directory) &&
        !(missing == Missing::WaitForIt && s::platform::mayAppear(directory)))
        return finish(s::platform::kErrorBadPathName);
    // A watch of the same directory is replaced by the new one.
    if (hasWatch(directory))
        removeWatch(directory);
    // Asked once per process, whatever the answer.
    std::call_once(g_privilegesChecked, [] { s::platform::hasChangeReportPrivileges(); });

    s::platform::IChangeSourceFactory* factory = nullptr;
    std::size_t capacity = 0;
    {
        // The factory and the capacity are read under the lock and used without it, so a later
        // setter affects only later watches.
        const auto lock = lockTable();
        factory = m_factory != nullptr ? m_factory : &systemChangeSources();
        capacity = m_bufferCapacity;
    }
    std::unique_ptr<s::platform::IChangeSource> source;
    int error = s::platform::kErrorSuccess;
    try {
        error = factory->openSource(directory, source);
    } catch (const std::bad_alloc&) {
        return finish(s::platform::kErrorOutOfMemory);
    }
    if (error != s::platform::kErrorSuccess)
        return finish(error);
    // A reported success that produced no source still counts as a failure.
    if (!source)
        return finish(s::platform::kErrorGeneralFailure);

    CDelayedDirectoryChangeHandler* dispatcher = nullptr;
    try {
        // makeDispatcher adds a reference on the handler. discardDispatcher gives that reference
        // back on the failures below.
        dispatcher = makeDispatcher(directory, handler);
    } catch (const std::bad_alloc&) {
        return finish(s::platform::kErrorOutOfMemory);
    }
    // A watch whose notifications cannot reach the client is no watch.
    error = dispatcher->getCarrierError();
    if (error != s::platform::kErrorSuccess) {
        discardDispatcher(dispatcher);
        return finish(error);
    }
    CDirWatchInfo* record = nullptr;
    try {
        // From here the record owns the source and the dispatcher, so each failure destroys the
        // record instead.
        record = new CDirWatchInfo(directory, std::move(source), dispatcher, capacity);
    } catch (const std::bad_alloc&) {
        discardDispatcher(dispatcher);
        return finish(s::platform::kErrorOutOfMemory);
    }

    auto lock = lockTable();
    // The port and the worker are made by the first watch and live until removeAllWatches.
    if (!m_port) {
        m_port = EventPort::create(error);
        if (!m_port) {
            // Records are destroyed without the table lock held, as in each failure below, since
            // destroying one waits for deliveries whose client may need that lock.
            lock.unlock();
            destroyRecord(record);
            return finish(error);
        }
    }
    if (!m_worker.joinable()) {
        try {
            m_worker = std::thread([this] { monitorLoop(); });
        } catch (const std::system_error& failure) {
            lock.unlock();
            destroyRecord(record);
            error = s::platform::errorFromErrno(failure.code().value());
            // The errno carried by the exception is mapped. If the mapping gives success,
            // kErrorNoMoreThreads is reported.
            return finish(error != s::platform::kErrorSuccess ? error : s::platform::kErrorNoMoreThreads);
        } catch (const std::bad_alloc&) {
            lock.unlock();
            destroyRecord(record);
            return finish(s::platform::kErrorOutOfMemory);
        }
    }

    // Room in the table is made before the watch starts: a watch that runs but cannot be found
    // could never be stopped.
    if (std::find(m_watches.begin(), m_watches.end(), nullptr) == m_watches.end()) {
        try {
            // One slot is reserved only when no null slot is free, so the push_back in
            // storeInTable cannot throw once the watch runs.
            m_watches.reserve(m_watches.size() + 1);
        } catch (const std::bad_alloc&) {
            lock.unlock();
            destroyRecord(record);
            return finish(s::platform::kErrorOutOfMemory);
        }
    }

    // Start handshake: the worker makes the source report and answers through the event. The
    // lock stays held so that removeAllWatches cannot end the worker in between.
    record->setRunState(CDirWatchInfo::kStateStartRequested);
    // If the post fails, the worker never saw the request, so no handshake is waited for.
    if (!m_port->post(record)) {
        lock.unlock();
        destroyRecord(record);
        return finish(s::platform::kErrorGeneralFailure);
    }
    // Served meanwhile: on the notification thread (a handler adding a watch) the worker may first
    // have to wait for that thread.
    while (!record->m_handshake.waitServing(10000)) {
    }
    // Reset so that the same event can serve the stop handshake later.
    record->m_handshake.reset();
    // Set by the worker in onRequest: 0 when attach succeeded.
    error = record->m_lastError;
    if (error != s::platform::kErrorSuccess) {
        lock.unlock();
        destroyRecord(record);
        return finish(error);
    }
    // The handler counts this watch. removeOne or removeFailedWatches gives it back through
    // detachWatch.
    handler->attachWatcher(this);
    storeInTable(record);
    return finish(s::platform::kErrorSuccess);
}

bool CDirectoryChangeWatcher::removeWatch(const std::string& directory)
{
    const auto lock = lockTable();
    CDirWatchInfo* record = findWatch(directory);
    if (record == nullptr)
        return false;
    removeOne(record);
    return true;
}

bool CDirectoryChangeWatcher::removeWatchesOf(CDirectoryChangeHandler* handler)
{
    const auto lock = lockTable();
    bool removed = false;
    // removeOne nulls the slot instead of erasing it, so the index loop stays valid.
    for (std::size_t i = 0; i < m_watches.size(); ++i) {
        CDirWatchInfo* record = m_watches[i];
        if (record != nullptr && record->getClientHandler() == handler) {
            removeOne(record);
            removed = true;
        }
    }
    return removed;
}

bool CDirectoryChangeWatcher::removeAllWatches()
{
    const auto lock = lockTable();
    // Without a worker, no watch was ever started, and the port is left for the destructor.
    if (!m_worker.joinable())
        return false;
    // One bound for all the stops, not one each.
    m_drainUntil = (Clock::now() + kStopDrainTime).time_since_epoch().count();
    for (std::size_t i = 0; i < m_watches.size(); ++i) {
        if (m_watches[i] != nullptr)
            removeOne(m_watches[i]);
    }
    m_drainUntil = 0;
    m_watches.clear();
    // The null key ends the worker loop. The port is reset only after the join, because the worker
    // waits on it.
    postSurely(nullptr);
    m_worker.join();
    m_workerId = 0;
    m_port.reset();
    return true;
}

bool CDirectoryChangeWatcher::hasWatch(const std::string& directory) const
{
    const auto lock = lockTable();
    return findWatch(directory) != nullptr;
}

std::string CDirectoryChangeWatcher::getWatchBackend(const std::string& directory) const
{
    const auto lock = lockTable();
    const CDirWatchInfo* record = findWatch(directory);
    return record != nullptr ? record->getBackendName() : std::string();
}

s::platform::WatchNote CDirectoryChangeWatcher::getWatchBackendNote(const std::string& directory) const
{
    const auto lock = lockTable();
    const CDirWatchInfo* record = findWatch(directory);
    return record != nullptr ? record->getBackendNote() : s::platform::WatchNote();
}

std::unique_lock<std::recursive_mutex> CDirectoryChangeWatcher::lockTable() const
{
    // A free lock is taken at once. A thread without a wait pump blocks. A thread with a pump
    // serves it in slices of kLockServeSliceMs between tries.
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (lock.owns_lock())
        return lock;
    s::thread::IWaitPump* pump = s::thread::IWaitPump::current();
    if (pump == nullptr) {
        lock.lock();
        return lock;
    }
    // The holder may be a remover waiting for the worker, and the worker may wait for this
    // thread (the notification thread, or a thread the client's stop handler sends to).
    while (!lock.try_lock())
        pump->serveOnce(kLockServeSliceMs);
    return lock;
}

void CDirectoryChangeWatcher::postSurely(void* key)
{
    // Retries every 10 ms for as long as the port refuses the post.
    while (!m_port->post(key))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

CDirWatchInfo* CDirectoryChangeWatcher::findWatch(const std::string& directory) const
{
    // A linear search on the exact string; null slots are skipped.
    for (CDirWatchInfo* record : m_watches) {
        if (record != nullptr && record->getDirectoryName() == directory)
            return record;
    }
    return nullptr;
}

void CDirectoryChangeWatcher::removeOne(CDirWatchInfo* record)
{
    // Stop handshake. The wait keeps this thread's pump serving: the worker's onWatchStopped
    // waits for the client, whose handler may need this thread.
    record->setRunState(CDirWatchInfo::kStateStopRequested);
    // Without a port no worker can be using the record, so it is destroyed straight away.
    if (m_port) {
        // Never given up: the worker may be using the record, so it must see the stop first.
        postSurely(record);
        record->m_handshake.waitServing();
        record->m_handshake.reset();
    }
    const auto slot = std::find(m_watches.begin(), m_watches.end(), record);
    if (slot != m_watches.end())
        *slot = nullptr;
    // The client is detached before destroyRecord, whose destructor releases the client.
    if (CDirectoryChangeHandler* client = record->getClientHandler())
        client->detachWatch();
    destroyRecord(record);
}

CDelayedDirectoryChangeHandler* CDirectoryChangeWatcher::makeDispatcher(const std::string& directory,
                                                                         CDirectoryChangeHandler* client) const
{
    auto* dispatcher = new CDelayedDirectoryChangeHandler(client, m_appHasGui, m_filterFlags);
    client->addRef();
    // The offset skips the directory and one separator. For example, "/data" gives 5 + 1 = 6 and
    // "/data/" gives 6 + 0 = 6.
    if ((m_filterFlags & CDelayedDirectoryChangeHandler::MatchRelativePath) != 0) {
        const bool endsWithSlash = !directory.empty() && directory.back() == '/';
        dispatcher->setRelativePathOffset(directory.size() + (endsWithSlash ? 0 : 1));
    }
    return dispatcher;
}

void CDirectoryChangeWatcher::discardDispatcher(CDelayedDirectoryChangeHandler* dispatcher)
{
    // The client is taken out first, so only this call releases it.
    if (CDirectoryChangeHandler* client = dispatcher->takeClientHandler())
        client->release();
    dispatcher->release();
}

void CDirectoryChangeWatcher::destroyRecord(CDirWatchInfo* record)
{
    delete record;
}

void CDirectoryChangeWatcher::storeInTable(CDirWatchInfo* record)
{
    // The first null slot is reused before the table grows.
    const auto slot = std::find(m_watches.begin(), m_watches.end(), nullptr);
    if (slot != m_watches.end())
        *slot = record;
    else
        m_watches.push_back(record);  // addWatch made room for it
}

void CDirectoryChangeWatcher::monitorLoop()
{
    // Stored for failed, which changes this thread's niceness by id.
    m_workerId = s::platform::currentThreadId();
    onThreadStart();
    std::vector<EventPort::Packet> packets;
    std::vector<CDirWatchInfo*> ready;
    for (bool ending = false; !ending;) {
        packets.clear();
        if (!m_port->wait(packets, waitTimeout()))
            continue;
        for (const EventPort::Packet& packet : packets) {
            // Each packet carries a record as its key, except the null key and the watcher's own
            // pointer.
            auto* record = static_cast<CDirWatchInfo*>(packet.key);
            if (packet.kind == EventPort::PacketKind::Ready) {
                onReady(record);
            } else if (record == nullptr) {
                // The null key is posted only after every stop, so the rest of the batch is left
                // unread.
                ending = true;
                break;
            } else if (packet.key == this) {
                readHeldWatches();
            } else {
                onRequest(record);
            }
        }
        if (ending)
            break;
        // Rests that are due join m_ready. The list is swapped out before reading, because
        // readChanges may queue the same record for the next round.
        wakeRested();
        ready.clear();
        ready.swap(m_ready);
        for (CDirWatchInfo* record : ready)
            onReady(record);
        // Failed watches go only now: packets of this round may still have named them.
        removeFailedWatches();
        // These stops could not post their completing packet and end here, once no packet of the
        // round names them any more.
        for (CDirWatchInfo* record : m_stopsToComplete)
            record->m_handshake.set();
        m_stopsToComplete.clear();
    }
    onThreadEnd();
}

// The timeout is 0 while reads are queued and 10 ms while failed watches wait. Otherwise it runs
// until the earliest rest ends, rounded up, or is -1 to wait without limit. For example, a failed
// watch plus a rest due in 25 ms gives 10, and a rest due in 3 ms gives 3.
int CDirectoryChangeWatcher::waitTimeout() const
{
    if (!m_ready.empty())
        return 0;
    // A failed watch waits for the table lock, which a remover may hold for a while.
    int timeout = m_failedWatches.empty() ? -1 : 10;
    if (!m_resting.empty()) {
        const auto first = std::min_element(m_resting.begin(), m_resting.end(), [](const Resting& a, const Resting& b) {
                               return a.until < b.until;
                           })->until;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
        const int wait = static_cast<int>(std::max<long long>(left, 0));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    return timeout;
}

void CDirectoryChangeWatcher::onRequest(CDirWatchInfo* record)
{
    CDelayedDirectoryChangeHandler* dispatcher = record->m_dispatcher;
    switch (record->getRunState()) {
    case CDirWatchInfo::kStateStartRequested: {
        // Registers the source with the port, using the record as the key of its packets.
        const int error = record->m_source->attach(*m_port, record);
        if (error == s::platform::kErrorSuccess) {
            {
                std::lock_guard lock(record->m_lock);
                // Set under the record's lock, because caller threads read the state through
                // getRunState.
                record->m_runState = CDirWatchInfo::kStateListening;
                record->m_lastError = 0;
            }
            dispatcher->onWatchStarted(0, record->m_directoryName);
            // Queued for a first read at the end of this round.
            m_ready.push_back(record);
        } else {
            // On failure the state stays kStateStartRequested, and addWatch destroys the record.
            record->m_lastError = error;
            dispatcher->onWatchStarted(error, record->m_directoryName);
        }
        record->m_handshake.set();
        break;
    }
    case CDirWatchInfo::kStateStopRequested:
        // The record leaves every queue first, so no later read of this round touches it.
        forgetScheduling(record);
        // Without a source, the watch already failed and waits in m_failedWatches. Dropping it
        // there keeps removeFailedWatches from destroying it a second time.
        if (!record->m_source) {
            eraseValue(m_failedWatches, record);
            record->m_handshake.set();
            break;
        }
        // Pending changes are delivered within the drain bound. Then the blind share is dropped,
        // the source is closed and the port forgets the record before the state becomes
        // kStateStopping.
        drainForStop(record);
        forgetBlindDirectories(record);
        record->m_source.reset();
        m_port->forgetSignals(record);
        record->setRunState(CDirWatchInfo::kStateStopping);
        dispatcher->onWatchStopped(record->m_directoryName);
        // Stands for the read that closing the source aborted; it completes the stop. Without
        // it the stop completes at the end of this round, when no packet names the record any more.
        if (!m_port->post(record))
            m_stopsToComplete.push_back(record);
        break;
    case CDirWatchInfo::kStateStopping:
        // This is the packet that completes the stop. With the source already closed, the caller
        // is released.
        if (!record->m_source)
            record->m_handshake.set();
        else
            record->m_source.reset();
        break;
    default:
        break;
    }
}

void CDirectoryChangeWatcher::onReady(CDirWatchInfo* record)
{
    // Failed watches and any watch not listening are ignored, for example a Ready packet for a
    // record that is being stopped.
    if (record->m_failed || record->getRunState() != CDirWatchInfo::kStateListening)
        return;
    if (m_readingHeld.load(std::memory_order_acquire)) {
        // While reading is held, each record is parked in m_held once.
        if (std::find(m_held.begin(), m_held.end(), record) == m_held.end())
            m_held.push_back(record);
        return;
    }
    readChanges(record);
}

void CDirectoryChangeWatcher::readHeldWatches()
{
    // Reading was held again before this packet arrived, so the parked records stay parked.
    if (m_readingHeld.load(std::memory_order_acquire))
        return;
    for (CDirWatchInfo* record : m_held) {
        if (std::find(m_ready.begin(), m_ready.end(), record) == m_ready.end())
            m_ready.push_back(record);
    }
    m_held.clear();
}

bool CDirectoryChangeWatcher::deliverFill(CDirWatchInfo* record, s::platform::FillResult& result)
{
    s::monitor::ChangeBuffer& buffer = record->m_buffer;
    // Read bytes are walked into the dispatcher between holdWakeUps and releaseWakeUps, after the
    // dispatcher and the client get the directory name.
    result = record->m_source->fill(buffer.fillArea(), buffer.capacity());
    CDelayedDirectoryChangeHandler* dispatcher = record->m_dispatcher;
    const std::string& directory = record->m_directoryName;
    if (result.bytes > 0) {
        dispatcher->setChangedDirectoryName(directory);
        if (CDirectoryChangeHandler* client = dispatcher->getClientHandler())
            client->setChangedDirectoryName(directory);
        dispatcher->holdWakeUps();
        buffer.walk(result.bytes, directory, *dispatcher);
        dispatcher->releaseWakeUps();
    }
    s::platform::ChangeNotice notice;
    bool noticed = false;
    // Notices are drained after the fill. A process-aborted notice also refreshes the backend name
    // and note.
    while (record->m_source->takeNotice(notice)) {
        noticed = true;
        if (notice.error == s::platform::kErrorProcessAborted)
            record->updateBackend();
        std::string where = directory;
        // The notice name is joined with exactly one '/'. For example, "/data" and "sub" give
        // "/data/sub".
        if (!notice.name.empty()) {
            if (where.back() != '/')
                where.push_back('/');
            where.append(notice.name);
        }
        countNotice(record, notice, where);
        dispatcher->onReadError(notice.error, where);
    }
    // The result tells readChanges to treat notices like data when it chooses to rest.
    return noticed;
}

void CDirectoryChangeWatcher::countNotice(CDirWatchInfo* record, const s::platform::ChangeNotice& notice,
                                          const std::string& where)
{
    std::lock_guard lock(m_lossLock);
    // Access-denied notices count only when they carry a name, and once per full path. The first
    // kUnreadableNamed paths are kept in the order met.
    if (notice.error == s::platform::kErrorAccessDenied) {
        // Met again by every look at the tree (after an overflow, the directory made again): a
        // directory counts once.
        if (notice.name.empty() || !record->m_unreadable.insert(where).second)
            return;
        if (record->m_firstUnreadable.size() < kUnreadableNamed)
            record->m_firstUnreadable.push_back(where);
        ++m_losses.unreadableDirectories;
        ++record->m_losses.unreadableDirectories;
        return;
    }
    // Every other notice adds to the watcher's totals and to this watch's share.
    for (LossCounts* counts : {&m_losses, &record->m_losses}) {
        switch (notice.error) {
        case s::platform::kErrorChangesLost:
            ++counts->overflows;
            if (notice.rescan)
                ++counts->rescans;
            break;
        case s::platform::kErrorWatchLimit:
            // notice.count is the watch's current number, not an increment. The watcher's entry
            // comes first, while the share is still old. For example, a total of 10, a share of 4
            // and a count of 6 give a total of 12 and a share of 6.
            if (counts == &m_losses)
                counts->blindDirectories = counts->blindDirectories - record->m_losses.blindDirectories + notice.count;
            else
                counts->blindDirectories = notice.count;
            counts->mostBlindDirectories = std::max(counts->mostBlindDirectories, counts->blindDirectories);
            break;
        case s::platform::kErrorDeletePending:
            // A pending delete counts at least one directory, even when the count is 0.
            counts->unreadDirectories += std::max<std::uint64_t>(notice.count, 1);
            break;
        case s::platform::kErrorNameTooLong:
            if (notice.lost)
                ++counts->namesTooLong;
            break;
        case s::platform::kErrorProcessAborted:
            ++counts->backendChanges;
            break;
        case s::platform::kErrorChangesDropped:
            counts->droppedByHelper += notice.count;
            break;
        default:
            break;
        }
    }
}

void CDirectoryChangeWatcher::forgetBlindDirectories(CDirWatchInfo* record)
{
    // A watch that ends leaves none of its directories unwatched any more.
    std::lock_guard lock(m_lossLock);
    // The share is zeroed, so a second call (failure, then stop) subtracts nothing.
    m_losses.blindDirectories -= record->m_losses.blindDirectories;
    record->m_losses.blindDirectories = 0;
}

CDirectoryChangeWatcher::LossCounts CDirectoryChangeWatcher::getLossCounts() const
{
    std::lock_guard lock(m_lossLock);
    return m_losses;
}

CDirectoryChangeWatcher::LossCounts CDirectoryChangeWatcher::getLossCounts(const std::string& directory) const
{
    // The table lock is taken before the loss lock, as in getUnreadableDirectories. countNotice
    // takes only the loss lock.
    const auto table = lockTable();
    const CDirWatchInfo* record = findWatch(directory);
    if (record == nullptr)
        return {};
    std::lock_guard lock(m_lossLock);
    return record->m_losses;
}

std::vector<std::string> CDirectoryChangeWatcher::getUnreadableDirectories(const std::string& directory) const
{
    const auto table = lockTable();
    const CDirWatchInfo* record = findWatch(directory);
    if (record == nullptr)
        return {};
    std::lock_guard lock(m_lossLock);
    return record->m_firstUnreadable;
}

std::uint64_t CDirectoryChangeWatcher::getLostCount() const
{
    const LossCounts losses = getLossCounts();
    // Unreadable and blind directories, rescans and backend changes are not part of this sum.
    return losses.overflows + losses.unreadDirectories + losses.namesTooLong + losses.leftAtStop +
           losses.droppedByHelper;
}

void CDirectoryChangeWatcher::readChanges(CDirWatchInfo* record)
{
    s::platform::FillResult result;
    const bool noticed = deliverFill(record, result);
    if (result.failure != s::platform::kErrorSuccess) {
        failed(record, result.failure);
        return;
    }
    // More data waits in the source, so the watch goes back to m_ready without waiting for the
    // port.
    if (result.more) {
        if (std::find(m_ready.begin(), m_ready.end(), record) == m_ready.end())
            m_ready.push_back(record);
        return;
    }
    // A watch that had changes rests, and is then read again directly; one that had none is
    // left to the port until the kernel has something for it.
    const int delay = m_batchDelay;
    // With no delay, or with nothing read and no notice, the port is rearmed. Otherwise the watch
    // rests once for the delay. For example, a delay of 50 and 200 bytes read means the watch is
    // read again after about 50 ms, without a rearm.
    if (delay == 0 || (result.bytes == 0 && !noticed)) {
        // A descriptor that cannot be rearmed would leave the watch silent for good.
        if (const int error = m_port->rearm(record); error != s::platform::kErrorSuccess)
            failed(record, error);
    } else if (std::none_of(m_resting.begin(), m_resting.end(), [record](const Resting& r) { return r.record == record; })) {
        m_resting.push_back(Resting{record, Clock::now() + std::chrono::milliseconds(delay)});
    }
}

void CDirectoryChangeWatcher::drainForStop(CDirWatchInfo* record)
{
    // Only a live watch that has not failed and is in kStateStopRequested is drained.
    if (!record->m_source || record->m_failed || record->getRunState() != CDirWatchInfo::kStateStopRequested)
        return;
    auto deadline = Clock::now() + kStopDrainTime;
    if (const Clock::rep shared = m_drainUntil; shared != 0)
        deadline = std::min(deadline, Clock::time_point(Clock::duration(shared)));
    // finish is called once before the loop, and the loop runs while the source reports more.
    record->m_source->finish();
    s::platform::FillResult result;
    do {
        deliverFill(record, result);
        // A failure ends the drain, and the stop goes on.
        if (result.failure != s::platform::kErrorSuccess)
            return;
        if (result.more && Clock::now() >= deadline) {
            // Counted rather than delivered: the stop has to end.
            const std::uint64_t left = record->m_source->discard();
            std::lock_guard lock(m_lossLock);
            m_losses.leftAtStop += left;
            record->m_losses.leftAtStop += left;
            return;
        }
    } while (result.more);
}

void CDirectoryChangeWatcher::failed(CDirWatchInfo* record, int error)
{
    // The worker runs at the highest priority while it reports the error and closes the watch.
    const unsigned worker = m_workerId;
    // Raised to the process base plus the offset of the highest priority, then set back to the
    // base and not to the previous value.
    const int base = s::platform::processNiceness();
    s::platform::setThreadNiceness(
        worker, base + s::thread::win::Thread::nicenessOffset(s::thread::IThread::kPriorityHighest));
    record->m_lastError = error;
    forgetBlindDirectories(record);
    record->m_source.reset();
    m_port->forgetSignals(record);
    forgetScheduling(record);
    // Marking the record failed makes onReady and drainForStop skip it until removeFailedWatches
    // or a stop takes it.
    record->m_failed = true;
    record->m_dispatcher->onReadError(error, record->m_directoryName);
    m_failedWatches.push_back(record);
    s::platform::setThreadNiceness(worker, base);
}

void CDirectoryChangeWatcher::removeFailedWatches()
{
    if (m_failedWatches.empty())
        return;
    std::vector<CDirWatchInfo*> failed;
    {
        // A remover may hold the table lock while it waits for this thread: never block on it.
        std::unique_lock lock(m_lock, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        for (CDirWatchInfo* record : m_failedWatches) {
            // Slots are nulled and clients detached under the lock, and the records are destroyed
            // after it is released.
            const auto slot = std::find(m_watches.begin(), m_watches.end(), record);
            if (slot != m_watches.end())
                *slot = nullptr;
            if (CDirectoryChangeHandler* client = record->getClientHandler())
                client->detachWatch();
        }
        failed.swap(m_failedWatches);
    }
    // Destroying waits until the notification thread has delivered the record's notices; a
    // client that asks the watcher something from them needs the table lock meanwhile.
    for (CDirWatchInfo* record : failed)
        destroyRecord(record);
}

void CDirectoryChangeWatcher::forgetScheduling(CDirWatchInfo* record)
{
    // Every occurrence is removed from all three queues.
    eraseValue(m_ready, record);
    eraseValue(m_held, record);
    m_resting.erase(std::remove_if(m_resting.begin(), m_resting.end(),
                                   [record](const Resting& r) { return r.record == record; }),
                    m_resting.end());
}

void CDirectoryChangeWatcher::wakeRested()
{
    if (m_resting.empty())
        return;
    const auto now = Clock::now();
    for (auto it = m_resting.begin(); it != m_resting.end();) {
        // Due rests join m_ready once and leave m_resting, and the others stay.
        if (it->until <= now) {
            if (std::find(m_ready.begin(), m_ready.end(), it->record) == m_ready.end())
                m_ready.push_back(it->record);
            it = m_resting.erase(it);
        } else {
            ++it;
        }
    }
}
