#pragma once

#include "access/WatchSetup.h"
#include "changelog/ChangeBatch.h"
#include "changelog/Exclusions.h"
#include "changelog/OwnFiles.h"
#include "changelog/PendingChanges.h"
#include "session/DriveLosses.h"
#include "session/LossNotices.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CDirectoryChangeWatcher;

namespace s::map {
class IMappedData;
}

namespace s::file::gui::dialogs::fileaccess {
class IChangeSubscriber;
}

namespace s::file::session {

namespace fa = file::gui::dialogs::fileaccess;

// What a session watches and keeps out, given when it is made.
struct SessionSetup {
    // The fixed drives' mount points, or the folders of --watch.
    std::vector<std::string> roots;
    // Files the program writes itself (its settings), not logged.
    std::vector<std::string> ownFiles;
    // This run's exclusions (--exclude, --exclude-process), beside the stored ones: in force, not
    // stored.
    std::vector<fa::Exclusion> runExclusions;
    // Where the stored exclusions are kept ("<window>\View\Exclusions"); without settings there
    // are none.
    map::IMappedData* settings = nullptr;
    std::string exclusionsPath;
    // Where the session tells which roots it watches and how, what it leaves out, what its watches
    // lost (LossNotices) and a rule it does not use; standard error in both front-ends, null for
    // nowhere.
    std::FILE* notices = nullptr;
};

// The change pipeline below the front-ends: the watches of the roots with their handlers, the
// pending queue, the exclusions in force (and the stored ones), the program's own files, what the
// watches lost, and the thread that runs the refresh cycles: each cycle takes what is pending as
// one batch and hands it to every subscriber (the window's log, the console's, a recorder), each
// of which sees the records through its own filters and limit.
//
// Cycles run when records arrived and the schedule allows (RefreshSchedule: the period, the tray,
// a flood at real time), and at once when asked for (a new period, a clear, a subscriber's
// filter change, the end). With nothing arriving the thread sleeps without a deadline.
//
// Operations may come from any thread; subscribe before start.
class ChangeSession {
public:
    static constexpr int kDefaultPeriod = 1000;

    explicit ChangeSession(SessionSetup setup);
    // Stops.
    ~ChangeSession();
    ChangeSession(const ChangeSession&) = delete;
    ChangeSession& operator=(const ChangeSession&) = delete;

    // The subscribers, in the order they take each cycle's records; before start.
    void subscribe(fa::IChangeSubscriber& subscriber);

    // Starts the cycles, then the watches (so no change comes before a cycle can take it): one
    // outcome per root, in order, told with the exclusions in force. Without watching only the
    // cycles run (the tests fill the queue).
    std::vector<fa::WatchOutcome> start(bool watch = true);
    // The watches end and deliver what the kernel had queued; one last cycle hands it over, the
    // subscribers are told the session ended, and what the last reads lost is told. After it the
    // figures stay readable.
    void stop();
    bool isRunning() const { return m_running; }

    // Milliseconds between cycles (1 is real time; RefreshSchedule); ends the current wait.
    void setPeriod(int period);
    int getPeriod() const { return m_period; }
    // The front-end is hidden in the tray: cycles of a second and more come 3 s apart at least.
    void setIconizedToTray(bool inTray) { m_inTray = inTray; }
    // A cycle at once (a subscriber's filters or limit changed).
    void requestCycle();
    // The next cycle, which comes at once, hands over what was pending and then tells every
    // subscriber to clear.
    void clear();
    // While paused, what is queued is given back and nothing is queued.
    void setPaused(bool paused);
    bool isPaused() const { return m_pending.isPaused(); }
    // While held, the watches read nothing: the changes wait in the kernel (a reader that cannot
    // take more now).
    void holdReading(bool held);

    // The rules stored in the settings (the exclusions' window lists them), and every rule in force.
    std::vector<fa::Exclusion> storedExclusions() const;
    // Replaces the stored rules (stored at once) and puts them in force beside the run's own.
    void setStoredExclusions(std::vector<fa::Exclusion> rules);
    const fa::Exclusions& exclusions() const { return m_exclusions; }
    fa::Exclusions& exclusions() { return m_exclusions; }
    // How many rules are in force: the stored ones and the run's, but none that would leave out a
    // watched folder whole (kept stored, said once, never used).
    std::size_t rulesInForce() const { return m_rulesInForce; }

    const std::vector<std::string>& roots() const { return m_setup.roots; }
    // Filled by the tests while the session runs without watches.
    fa::PendingChanges& pending() { return m_pending; }

    // What settling and the queue's bound gave back so far; safe from any thread.
    fa::BatchCounts getBatchCounts() const;
    std::uint64_t getCycleCount() const { return m_cycles; }
    // The times the cycle thread woke from its wait (for a cycle, a request or a stop).
    std::uint64_t getWakeCount() const { return m_wakes; }
    // What each root's watch lost, in the roots' order; from any thread.
    std::vector<DriveLosses> losses() const;
    // Tells (on the setup's notices) what the watches lost since the last time; from any thread,
    // one at a time. The front-ends call it with their status line's refreshes.
    void tellLosses();
    // What every watch lost, summed, and the times changes were lost (not counting blind and
    // unreadable folders).
    WatchLossCounts getLossCounts() const;
    std::uint64_t getLostCount() const;

private:
    // What ended a wait.
    struct Woken {
        bool stop = false;
        // A request that runs a cycle at once.
        bool request = false;
        // Records arrived: a cycle when the spacing allows.
        bool waiting = false;
    };
    using Clock = std::chrono::steady_clock;

    void runCycles();
    // One cycle: the batch to every subscriber, a clear when asked for, the end of the cycle.
    void cycle();
    void arrived();
    // Until a signal or a request, or the deadline when there is one.
    Woken wait(std::optional<Clock::time_point> until, bool waiting);
    // The queue's bound and the flood rate from what the subscribers can use.
    std::size_t queueBound() const;
    std::uint64_t floodRate() const;
    // With sayLeftOut, a rule that would hide a watched folder is told.
    void putExclusionsInForce(bool sayLeftOut);

    SessionSetup m_setup;
    std::vector<fa::IChangeSubscriber*> m_subscribers;
    // Declared before the watcher, whose handlers fill it.
    fa::PendingChanges m_pending;
    fa::OwnFiles m_ownFiles;
    fa::Exclusions m_exclusions;
    mutable std::mutex m_storedLock;
    std::vector<fa::Exclusion> m_stored;
    std::atomic<std::size_t> m_rulesInForce{0};
    std::mutex m_noticesLock;
    std::unique_ptr<LossNotices> m_lossNotices;

    std::unique_ptr<CDirectoryChangeWatcher> m_watcher;
    // One per root, set before the cycles start.
    std::vector<int> m_watchErrors;

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_period{kDefaultPeriod};
    std::atomic<bool> m_inTray{false};
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<std::uint64_t> m_wakes{0};

    mutable std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_stop = false;
    bool m_request = false;
    bool m_clearRequested = false;
    // Set by the arrival signal; taken by the wait.
    bool m_waiting = false;
    fa::BatchCounts m_batchCounts;
};

}  // namespace s::file::session
