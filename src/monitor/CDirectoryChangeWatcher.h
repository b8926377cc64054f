#pragma once

#include "monitor/CDelayedDirectoryChangeHandler.h"
#include "monitor/ChangeBuffer.h"
#include "monitor/WatchLossCounts.h"
#include "platform/ChangeSource.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDirWatchInfo;
class CDirectoryChangeHandler;

// Watches any number of directory trees with one worker thread and delivers every change to
// the handler of its watch, always through a CDelayedDirectoryChangeHandler so that client code
// never runs on the worker.
class CDirectoryChangeWatcher : public IHandlerWatcher {
public:
    // appHasGui and filterFlags are given to every dispatcher this watcher makes.
    explicit CDirectoryChangeWatcher(bool appHasGui = false,
                                     std::uint32_t filterFlags = CDelayedDirectoryChangeHandler::MatchFileNameOnly);
    // Removes every watch and ends the worker.
    virtual ~CDirectoryChangeWatcher();
    CDirectoryChangeWatcher(const CDirectoryChangeWatcher&) = delete;
    CDirectoryChangeWatcher& operator=(const CDirectoryChangeWatcher&) = delete;

    // What addWatch does with a directory that does not exist (yet).
    enum class Missing {
        // Refused (kErrorBadPathName), as anything that is no directory.
        Refuse,
        // Watched from the moment it appears, when the nearest existing folder on its way is a
        // directory; it is reported as added then. (A watched directory that goes is waited for
        // again either way.)
        WaitForIt,
    };

    // Watches directory and everything below it, delivering to handler. Returns 0 or a system
    // error code, which is also left as the thread's last error. Returns once the top directory
    // is watched; a recursive scan of the tree goes on in the worker.
    int addWatch(const std::string& directory, CDirectoryChangeHandler* handler, Missing missing = Missing::Refuse);
    // Directory names are compared exactly: "/data" and "/data/" are different watches.
    bool removeWatch(const std::string& directory);
    bool removeWatchesOf(CDirectoryChangeHandler* handler) override;
    // False when no worker was ever started.
    bool removeAllWatches();
    bool hasWatch(const std::string& directory) const;

    // Where watches added later get their change reports; null for the system's own. The
    // factory must outlive the watches opened through it.
    void setChangeSourceFactory(s::platform::IChangeSourceFactory* factory);
    // Bytes each watch added later may read at a time (no single record can be larger).
    void setBufferCapacity(std::size_t capacity);
    // After a read that found changes, the worker lets a watch's next changes gather this long
    // before it reads it again, so a steady stream is read in batches; the first change after a
    // quiet spell is read at once. 0 reads at once always.
    void setReadBatchDelay(int milliseconds);
    // While held, the worker reads no watch: the changes wait in the kernel's queues, for a client
    // that cannot take more now but is taking (fanotify's queue has no limit; inotify's overflows,
    // which is told and followed by a read of the tree; a watch served by ostrel-watcher has the
    // helper's own bound). Releasing it reads what waited. Stops deliver as always. Any thread.
    void holdReading(bool held);

    // What the kernel could not deliver, over every watch this watcher had.
    using LossCounts = WatchLossCounts;
    LossCounts getLossCounts() const;
    // The same for the watch of directory alone (all zero when there is no such watch).
    LossCounts getLossCounts(const std::string& directory) const;
    // The first directories of the watch of directory that cannot be read (kUnreadableNamed at
    // most, full paths, in the order they were met); the count is in its loss counts.
    static constexpr std::size_t kUnreadableNamed = 3;
    std::vector<std::string> getUnreadableDirectories(const std::string& directory) const;
    // The times changes were lost, in any of the ways counted above but blind and unreadable
    // directories.
    std::uint64_t getLostCount() const;
    // "fanotify", "inotify" or "ostrel-watcher" for a watch, or empty when there is no such watch.
    std::string getWatchBackend(const std::string& directory) const;
    // Why the watch of directory reads changes the way it does and not a better one, for the
    // user; empty when nothing better could be had (or there is no such watch).
    s::platform::WatchNote getWatchBackendNote(const std::string& directory) const;

protected:
    // Called by the worker first thing and last thing.
    virtual void onThreadStart();
    virtual void onThreadEnd();

private:
    using Clock = std::chrono::steady_clock;
    struct Resting {
        CDirWatchInfo* record;
        Clock::time_point until;
    };

    // How long a thread with a pump serves it between two tries of a busy table lock.
    static constexpr int kLockServeSliceMs = 5;
    // How long a stop goes on delivering what the kernel had queued before it.
    static constexpr std::chrono::milliseconds kStopDrainTime{1000};

    // The table lock; a thread with a pump serves it while it waits.
    std::unique_lock<std::recursive_mutex> lockTable() const;
    // Posts a packet that a thread will wait for, trying again while memory is short.
    void postSurely(void* key);
    CDirWatchInfo* findWatch(const std::string& directory) const;
    void removeOne(CDirWatchInfo* record);
    // The dispatcher of a new watch, holding a reference on client. May throw std::bad_alloc.
    CDelayedDirectoryChangeHandler* makeDispatcher(const std::string& directory, CDirectoryChangeHandler* client) const;
    // Releases a dispatcher no watch took, with its reference on the client.
    static void discardDispatcher(CDelayedDirectoryChangeHandler* dispatcher);
    void destroyRecord(CDirWatchInfo* record);
    void storeInTable(CDirWatchInfo* record);

    void monitorLoop();
    int waitTimeout() const;
    void onRequest(CDirWatchInfo* record);
    void onReady(CDirWatchInfo* record);
    void readChanges(CDirWatchInfo* record);
    // Fills the record's buffer once and delivers the records and notices; whether a notice came.
    bool deliverFill(CDirWatchInfo* record, s::platform::FillResult& result);
    void countNotice(CDirWatchInfo* record, const s::platform::ChangeNotice& notice, const std::string& where);
    void forgetBlindDirectories(CDirWatchInfo* record);
    // Delivers what the kernel queued before the stop, and what the source held back.
    void drainForStop(CDirWatchInfo* record);
    void failed(CDirWatchInfo* record, int error);
    void removeFailedWatches();
    void forgetScheduling(CDirWatchInfo* record);
    void wakeRested();
    // Reading was let go again: the watches held back are read.
    void readHeldWatches();

    mutable std::recursive_mutex m_lock;
    std::vector<CDirWatchInfo*> m_watches;
    std::unique_ptr<s::platform::EventPort> m_port;
    std::thread m_worker;
    std::atomic<unsigned> m_workerId{0};
    bool m_appHasGui;
    std::uint32_t m_filterFlags;
    s::platform::IChangeSourceFactory* m_factory = nullptr;
    std::size_t m_bufferCapacity = s::monitor::ChangeBuffer::kDefaultCapacity;
    std::atomic<int> m_batchDelay{10};
    std::atomic<bool> m_readingHeld{false};
    // While removeAllWatches runs: when the stops of all its watches together must have
    // delivered what they can (steady clock ticks; 0 when no such bound is set).
    std::atomic<Clock::rep> m_drainUntil{0};
    // The loss counts; blind directories are kept per watch (CDirWatchInfo) and summed here.
    mutable std::mutex m_lossLock;
    LossCounts m_losses;

    // Worker only.
    std::vector<CDirWatchInfo*> m_ready;
    std::vector<Resting> m_resting;
    // Watches with changes to read, waiting while reading is held.
    std::vector<CDirWatchInfo*> m_held;
    std::vector<CDirWatchInfo*> m_failedWatches;
    // Stops whose completing packet could not be posted; completed at the end of the round.
    std::vector<CDirWatchInfo*> m_stopsToComplete;
};
