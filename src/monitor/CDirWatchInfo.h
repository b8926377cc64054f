#pragma once

#include "foundation/Event.h"
#include "monitor/ChangeBuffer.h"
#include "monitor/WatchLossCounts.h"
#include "platform/ChangeSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

class CDelayedDirectoryChangeHandler;
class CDirectoryChangeHandler;

// One watched directory: its change source (the open "directory handle"), its read buffer,
// its dispatcher, and the run state through which the caller's thread and the worker hand
// requests to each other. Owned by the watcher's table.
class CDirWatchInfo {
public:
    enum RunState : int {
        kStateNone = 0,
        kStateStartRequested = 1,
        kStateStopRequested = 2,
        // The source is closed; the packet that completes the stop has not come yet.
        kStateStopping = 3,
        kStateListening = 5,
    };

    // Owns dispatcher, whose client it holds a reference on. May throw std::bad_alloc, owning
    // nothing then.
    CDirWatchInfo(const std::string& directory, std::unique_ptr<s::platform::IChangeSource> source,
                  CDelayedDirectoryChangeHandler* dispatcher, std::size_t bufferCapacity);
    // Lets what is still on its way reach the client, releases the client, closes the source and
    // destroys the dispatcher.
    ~CDirWatchInfo();
    CDirWatchInfo(const CDirWatchInfo&) = delete;
    CDirWatchInfo& operator=(const CDirWatchInfo&) = delete;

    const std::string& getDirectoryName() const { return m_directoryName; }
    CDirectoryChangeHandler* getClientHandler() const;
    // How the watch reads changes ("fanotify", "inotify", "ostrel-watcher") and, for the user,
    // why not a better way (empty when none could be had). Either may change while the watch
    // runs (a helper that ended).
    std::string getBackendName() const;
    s::platform::WatchNote getBackendNote() const;

    // Takes the source's backend and note again (the worker, after a kErrorProcessAborted notice).
    void updateBackend();

    int getRunState() const;
    void setRunState(int state);

private:
    friend class CDirectoryChangeWatcher;

    CDelayedDirectoryChangeHandler* m_dispatcher = nullptr;
    std::unique_ptr<s::platform::IChangeSource> m_source;
    // Copied from the source on the worker, under m_lock.
    std::string m_backendName;
    s::platform::WatchNote m_backendNote;
    std::string m_directoryName;
    s::monitor::ChangeBuffer m_buffer;
    int m_lastError = 0;
    mutable std::recursive_mutex m_lock;
    s::thread::Event m_handshake;
    int m_runState = kStateNone;
    // Worker only: the source failed and the record waits to be taken out of the table.
    bool m_failed = false;
    // This watch's share of the watcher's loss counts, under the watcher's loss lock.
    WatchLossCounts m_losses;
    // The directories it may not read (full paths, counted once each), and the first of them in
    // the order they were met; under the loss lock too.
    std::unordered_set<std::string> m_unreadable;
    std::vector<std::string> m_firstUnreadable;
};
