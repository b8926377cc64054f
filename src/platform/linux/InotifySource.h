#pragma once

#include "platform/ChangeSource.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/InotifyPathWait.h"
#include "platform/linux/InotifyScanner.h"
#include "platform/linux/InotifyWatches.h"
#include "platform/linux/KernelEventReader.h"
#include "platform/linux/RenamePairing.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace s::platform::linux_impl {

// Recursive inotify: turns the events of the watches on every directory of a tree into change
// records. New directories are watched and read at once, so that what was made in them before
// their watch existed is still reported; renames are paired by cookie (RenamePairing); after a
// loss (a queue overflow, directories the watch limit left unwatched) the tree is read again
// for what changed meanwhile (InotifyScanner). While the watched path names no directory (it does
// not exist yet, or went) the nearest existing ancestor is watched until it does (InotifyPathWait);
// then the directory is reported as added and watched again.
class InotifySource final : public IChangeSource {
public:
    // A directory that does not exist (yet) is waited for.
    static int open(const std::string& directory, std::unique_ptr<IChangeSource>& source);
    ~InotifySource() override;

    const char* backendName() const override { return "inotify"; }
    int attach(EventPort& port, void* key) override;
    FillResult fill(std::byte* buffer, std::size_t capacity) override;
    bool takeNotice(ChangeNotice& notice) override { return m_output.takeNotice(notice); }
    void finish() override;
    std::uint64_t discard() override;

private:
    using Clock = std::chrono::steady_clock;
    using Node = InotifyWatchTree::Node;
    using Mode = InotifyScanner::Mode;

    struct Event {
        int wd;
        std::uint32_t mask;
        std::uint32_t cookie;
        std::string_view name;
    };
    // A directory whose creation or arrival was read, to be watched once the path leads to it.
    struct Arrival {
        int parent;
        std::string name;
        Mode mode;
        int tries;
    };

    explicit InotifySource(const std::string& directory);

    int readEvents();
    // Reads until the kernel's queue is empty (a failure is kept in m_failure); false when it
    // could not be read empty.
    bool readQueue();
    bool takeEvent(Event& event);
    void processEvents();
    void handleEvent(const Event& event);
    void noteSeen(const Event& event);
    void onOverflow();
    void onNodeEvent(Node* node, std::uint32_t mask);
    void onCreated(Node* node, std::string_view name, bool isDirectory);
    void onDeleted(Node* node, std::string_view name, bool isDirectory);
    void onMovedTo(Node* node, std::string_view name, std::uint32_t cookie, bool isDirectory);

    // Watches the directory that is now `name` in parent and reads it as mode says, unless the
    // events read after this one show that the name is moved or removed again: then the
    // directory is taken along (deferred) to where those events put it.
    void attachDirectory(Node* parent, std::string_view name, Mode mode);
    // What the events not handled yet, from the from'th unread byte on, do: move or remove name
    // in directory parent, move or remove any directory.
    struct Ahead {
        bool nameChanges = false;
        bool directoriesChange = false;
    };
    Ahead lookAhead(int parent, std::string_view name, std::size_t from) const;
    void defer(int parent, std::string_view name, Mode mode);
    bool takeDeferred(int parent, std::string_view name, Mode& mode);
    void retryArrivals();
    // A directory made while watched went before it could be read.
    void goneUnread(std::string_view relative, std::string_view name);

    void expireMoves(bool all);
    void leftTree(const RenamePairing::OldName& old);
    void flushMovesOf(int directory, std::string_view name, std::uint32_t partnerCookie);
    void flushMovesUnder(const Node* node);
    void movedSelf(Node* node);

    void moveNode(Node* node, Node* parent, std::string_view name);
    // Forgets node and its descendants; their watches are removed when the kernel still has them.
    void forget(Node* node, bool removeWatches);
    void forgetKeys(bool removeWatches);
    void sweepAfterLook(unsigned generation);
    bool namesNode(Node* parent, std::string_view name, const Node& node);
    void retryBlind();
    // Tells how many directories the watch limit leaves unwatched, once the scans are done.
    void giveBlindNotice();
    void topGone();
    // Starts waiting for the watched path to lead to a directory (again).
    InotifyPathWait::State waitForTop();
    void onWaitEvent(const Event& event);
    void afterWait(InotifyPathWait::State state);
    // The watched path leads to a directory again: it is watched, and reported as added; what is
    // in it is reported too when it was made (not moved) there.
    void topBack(bool made);
    void armTimer();
    const std::string& relative(const Node* node) { return m_watches.tree().cachedPath(node); }

    ChangeOutput m_output;
    InotifyWatches m_watches;
    InotifyScanner m_scanner;
    RenamePairing m_pairing;
    KernelEventReader m_events;
    int m_timer = -1;
    EventPort* m_port = nullptr;
    void* m_key = nullptr;
    bool m_dormant = false;
    // The path to wait on while the watched directory is not there.
    std::unique_ptr<InotifyPathWait> m_wait;
    bool m_waiting = false;
    bool m_finishing = false;
    int m_failure = 0;

    // The directories moved or removed by the events read and not handled yet: their directory
    // and name (hashed, NamesSeen::keyOf) with the place of the latest such event in the stream;
    // and the place of the latest event that moved or removed any directory.
    static constexpr std::uint64_t kNowhere = ~std::uint64_t{0};
    std::unordered_map<std::uint64_t, std::uint64_t> m_vacated;
    std::uint64_t m_lastDirectoryChange = kNowhere;

    // Directories deferred, by parent watch and name, with how to read them.
    std::unordered_map<int, std::unordered_map<std::string, Mode>> m_deferred;
    std::vector<Arrival> m_arrivals;

    // For the look at the tree after an overflow: when the queue was last read empty (a file
    // time), and the names the events read since then named.
    std::int64_t m_drainedAt = 0;
    NamesSeen m_seen;
    bool m_overflowRead = false;
    std::int64_t m_overflowFrom = 0;
    std::shared_ptr<const LossWindow> m_look;

    // Directories the watch limit leaves unwatched: when to try them again, and how many the
    // watcher was last told of.
    Clock::time_point m_blindRetry{};
    std::size_t m_blindTold = 0;

    std::string m_otherRelative;
    std::vector<int> m_forgotten;
    std::vector<RenamePairing::OldName> m_oldNames;
};

}  // namespace s::platform::linux_impl
