#pragma once

#include "platform/ChangeSource.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/InotifyArrivals.h"
#include "platform/linux/InotifyEvent.h"
#include "platform/linux/InotifyPathWait.h"
#include "platform/linux/InotifyScanner.h"
#include "platform/linux/InotifyWatches.h"
#include "platform/linux/KernelEventReader.h"
#include "platform/linux/MovePartners.h"
#include "platform/linux/RenamePairing.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform::linux_impl {

// Recursive inotify: turns the events of the watches on every directory of a tree into change
// records. New directories are watched and read at once, so that what was made in them before
// their watch existed is still reported (InotifyArrivals decides when and where; this class is its
// kernel); renames are paired by cookie (RenamePairing); after a loss (a queue overflow,
// directories the watch limit left unwatched) the tree is read again for what changed meanwhile
// (InotifyScanner). While the watched path names no directory (it does not exist yet, or went) the
// nearest existing ancestor is watched until it does (InotifyPathWait); then the directory is
// reported as added and watched again.
class InotifySource final : public IChangeSource, private InotifyArrivals::Kernel {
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
    using Event = InotifyEvent;

    explicit InotifySource(const std::string& directory);

    int readEvents();
    // Reads until the kernel's queue is empty (a failure is kept in m_failure); false when it
    // could not be read empty.
    bool readQueue() override;
    // The event at the front of the events read, not taken; false when there is none whole.
    bool peekEvent(Event& event);
    bool takeEvent(Event& event);
    void processEvents();
    // What becomes of the old name event: paired as it comes, removed now (it left the tree), or
    // held with every event after it until that is known (Waits).
    MovePartners::Fate oldNameFate(const Event& event);
    void handleEvent(const Event& event, bool movedOut);
    void noteSeen(const Event& event);
    void onOverflow();
    void onNodeEvent(Node* node, std::uint32_t mask);
    void onCreated(Node* node, std::string_view name, bool isDirectory);
    void onDeleted(Node* node, std::string_view name, bool isDirectory);
    void onMovedTo(Node* node, std::string_view name, std::uint32_t cookie, bool isDirectory);

    // InotifyArrivals::Kernel: the directory of an arrival opened and watched, and placed.
    InotifyArrivals::Attempt watchArrival(int parent, const std::string& name, bool byPath) override;
    void unwatchArrival(int key) override;
    std::span<const std::byte> unreadEvents() const override { return m_events.unread(); }
    std::uint64_t streamPosition() const override { return m_events.streamPosition(); }
    bool inTree(int key) const override;
    void placeArrival(int parent, std::string_view name, Mode mode, const InotifyWatches::Watch& watch) override;
    // The arrival's directory was watched before (moved out and back in, or placed elsewhere).
    void placeKnown(Node* parent, std::string_view name, Mode mode, int key);
    void lostUnread(int parent, std::string_view name) override;
    // A directory made while watched went before it could be read.
    void goneUnread(std::string_view relative, std::string_view name);

    void expireMoves(bool all);
    void leftTree(int directory, std::string_view name, bool isDirectory);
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
    MovePartners m_partners;
    // An old name waits at the front of the events read, with everything after it, until it is
    // known whether its new name comes (m_holdUntil: when to ask again).
    bool m_holding = false;
    Clock::time_point m_holdUntil{};
    int m_timer = -1;
    EventPort* m_port = nullptr;
    void* m_key = nullptr;
    bool m_dormant = false;
    // The path to wait on while the watched directory is not there.
    std::unique_ptr<InotifyPathWait> m_wait;
    bool m_waiting = false;
    bool m_finishing = false;
    int m_failure = 0;

    InotifyArrivals m_arrivals{*this};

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
