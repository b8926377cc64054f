// The watcher's own logic, on fake change sources.
#include "monitor/CDirectoryChangeWatcher.h"

#include "MonitorTestSupport.h"
#include "foundation/IWaitPump.h"
#include "monitor/CDelayedNotificationThread.h"
#include "platform/ErrorCodes.h"
#include "support/AllocationFaults.h"
#include "support/ClosurePump.h"

#include <future>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace monitor_test;
using namespace s::platform;
using testing::ElementsAre;
namespace fs = std::filesystem;

// Each test gets a new temporary folder holding the directories a to d, a set of change sources
// the watcher must open through, one recording handler and a watcher.
class WatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory is set before any addWatch, so every source the watcher opens comes from
        // m_sources, and tests steer each one through control().
        m_watcher.setChangeSourceFactory(&m_sources);
        for (const char* name : {"a", "b", "c", "d"})
            fs::create_directory(m_dir.path() / name);
    }

    // Watches compare directory names exactly, so every test spells a directory through this
    // helper and never another way.
    std::string dir(const std::string& name) const { return (m_dir.path() / name).string(); }

    // On success this returns only after the worker has delivered the start notice, so records
    // pushed next go to a watch that is already reading; a failure returns at once without
    // waiting.
    int add(const std::string& name, RecordingHandler* handler)
    {
        const int result = m_watcher.addWatch(dir(name), handler);
        if (result == 0) {
            EXPECT_TRUE(handler->waitFor(Call{"started", dir(name)}));
        }
        return result;
    }

    // The loop copies each Call, so zeroing its thread leaves the handler's own record untouched
    // and lets results compare against literals that leave the thread out.
    std::vector<Call> callsOf(RecordingHandler* handler, const std::string& kind)
    {
        std::vector<Call> result;
        for (Call call : handler->calls()) {
            if (call.kind == kind) {
                call.thread = 0;
                result.push_back(call);
            }
        }
        return result;
    }

    TempFolder m_dir;
    FakeSources m_sources;
    HandlerRef<> m_handler;
    // Members are destroyed in reverse order, so the watcher goes first, before the handler and
    // the sources it still uses.
    CDirectoryChangeWatcher m_watcher;
};

TEST_F(WatcherTest, AddWatchReportsTheFailureTableErrors)
{
    // A plain file is an existing path that is not a directory; it must fail like a missing one.
    touch(m_dir.path() / "file");
    // c passes the path checks, so access denied can only come from the source refusing to open.
    m_sources.failOpen(dir("c"), kErrorAccessDenied);
    struct Case {
        std::string directory;
        CDirectoryChangeHandler* handler;
        int expected;
    };
    const Case cases[] = {
        {"", m_handler.get(), kErrorInvalidParameter},
        {dir("a"), nullptr, kErrorInvalidParameter},
        {dir("missing"), m_handler.get(), kErrorBadPathName},
        {dir("file"), m_handler.get(), kErrorBadPathName},
        {dir("c"), m_handler.get(), kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        // Clearing the last error first proves that addWatch itself set it to the code it
        // returned.
        setLastError(0);
        EXPECT_EQ(m_watcher.addWatch(c.directory, c.handler), c.expected) << c.directory;
        EXPECT_EQ(lastError(), c.expected) << c.directory;
        EXPECT_FALSE(m_watcher.hasWatch(c.directory));
    }
    // One reference means that no failed add kept hold of the handler.
    EXPECT_EQ(m_handler->getRefCount(), 1);
    // None of them started a worker.
    EXPECT_FALSE(m_watcher.removeAllWatches());
}

TEST_F(WatcherTest, FailedFirstReadIsReportedAndLeavesNoWatch)
{
    // Here the source opens but attaching it fails; that error is both the result of addWatch and
    // the error field of the start notice.
    m_sources.failAttach(dir("a"), kErrorNotSupported);
    EXPECT_EQ(m_watcher.addWatch(dir("a"), m_handler.get()), kErrorNotSupported);
    // The start notice was delivered before the record went.
    EXPECT_THAT(callsOf(m_handler.get(), "started"), ElementsAre(Call{"started", dir("a"), {}, kErrorNotSupported}));
    EXPECT_FALSE(m_watcher.hasWatch(dir("a")));
    EXPECT_EQ(m_handler->getRefCount(), 1);
    EXPECT_EQ(m_handler->getWatchCount(), 0);
}

TEST_F(WatcherTest, RecordsBecomeCallsWithFullPathsAndRenamesPairAcrossReads)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    // Two references: the fixture's own and the one the live watch holds.
    EXPECT_EQ(m_handler->getRefCount(), 2);
    EXPECT_EQ(m_watcher.getWatchBackend(dir("a")), "fake");
    auto control = m_sources.control(dir("a"));
    // The old name closes the first fill and the new name opens the second, so a single renamed
    // call with both full paths shows the watcher keeps the unpaired old half from one read to the
    // next.
    control->pushRecords({{kChangeAdded, "x"}, {kChangeRenamedOldName, "x"}});
    control->pushRecords({{kChangeRenamedNewName, "sub/y"}, {kChangeRemoved, "sub/y"}});
    ASSERT_TRUE(m_handler->waitFor(Call{"removed", dir("a") + "/sub/y"}));
    EXPECT_THAT(m_handler->calls(),
                ElementsAre(Call{"started", dir("a")}, Call{"added", dir("a") + "/x"},
                            Call{"renamed", dir("a") + "/x", dir("a") + "/sub/y"}, Call{"removed", dir("a") + "/sub/y"}));
    // The changed directory reported is the watched one, not the directory of the changed entry.
    EXPECT_EQ(m_handler->getChangedDirectoryName(), dir("a"));
}

// While reading is held, a watch with changes is not read: they wait in the source (the kernel's
// queue) until reading is let go. A stop still delivers them.
TEST_F(WatcherTest, HeldReadingLeavesTheChangesInTheSourceUntilItIsLetGo)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    auto control = m_sources.control(dir("a"));
    // Fills still queued in the source are counted under its lock, because the worker takes from
    // the same queue.
    const auto waiting = [&control] {
        std::lock_guard guard(control->lock);
        return control->fills.size();
    };
    m_watcher.holdReading(true);
    control->pushRecords({{kChangeAdded, "x"}});
    // A 300 ms wait that must time out shows that nothing is read while reading is held.
    EXPECT_FALSE(m_handler->waitFor(Call{"added", dir("a") + "/x"}, 300ms));
    EXPECT_EQ(waiting(), 1u);
    m_watcher.holdReading(false);
    EXPECT_TRUE(m_handler->waitFor(Call{"added", dir("a") + "/x"}));
    EXPECT_EQ(waiting(), 0u);

    m_watcher.holdReading(true);
    control->pushRecords({{kChangeRemoved, "x"}});
    EXPECT_FALSE(m_handler->waitFor(Call{"removed", dir("a") + "/x"}, 100ms));
    EXPECT_TRUE(m_watcher.removeWatch(dir("a")));
    EXPECT_THAT(callsOf(m_handler.get(), "removed"), ElementsAre(Call{"removed", dir("a") + "/x"}));
    // The hold belongs to the whole watcher, so it is let go before the fixture's watcher is
    // destroyed.
    m_watcher.holdReading(false);
}

TEST_F(WatcherTest, NoticesBecomeReadErrorsAndLossesAreCountedByKind)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    ASSERT_EQ(add("b", m_handler.get()), 0);
    auto control = m_sources.control(dir("a"));
    FakeFill fill;
    fill.records = {{kChangeAdded, "before"}};
    // This fill carries a record as well as notices; the record still becomes an added call, the
    // notice named locked is reported under the watched directory, and the watch survives.
    fill.notices = {ChangeNotice{kErrorChangesLost, true, {}, 0, true}, ChangeNotice{kErrorAccessDenied, false, "locked"}};
    control->push(fill);
    control->pushRecords({{kChangeAdded, "after"}});
    ASSERT_TRUE(m_handler->waitFor(Call{"added", dir("a") + "/after"}));
    EXPECT_THAT(callsOf(m_handler.get(), "read-error"),
                ElementsAre(Call{"read-error", dir("a"), {}, kErrorChangesLost},
                            Call{"read-error", dir("a") + "/locked", {}, kErrorAccessDenied}));
    EXPECT_THAT(callsOf(m_handler.get(), "added"),
                ElementsAre(Call{"added", dir("a") + "/before"}, Call{"added", dir("a") + "/after"}));
    EXPECT_TRUE(m_watcher.hasWatch(dir("a")));

    // Directories left unwatched follow the latest count of each watch; the others add up.
    FakeFill losses;
    // Worked numbers: blindDirectories is a's latest watch-limit count, 1, plus b's latest, 3,
    // giving 4; b's earlier 5 survives only as its most. Overflows are the changes-lost notice of
    // each watch, 2, and the lost count is 2 overflows plus 2 unread plus 1 name too long, giving
    // 5.
    losses.notices = {ChangeNotice{kErrorWatchLimit, true, {}, 5, false}, ChangeNotice{kErrorChangesLost, true, {}},
                      ChangeNotice{kErrorDeletePending, true, "gone", 2, false},
                      ChangeNotice{kErrorNameTooLong, true, "long"}, ChangeNotice{kErrorWatchLimit, true, {}, 3, false}};
    m_sources.control(dir("b"))->push(losses);
    FakeFill fewer;
    fewer.notices = {ChangeNotice{kErrorWatchLimit, true, {}, 1, false}};
    control->push(fewer);
    // Waiting for a's watch-limit error makes sure a's lower count has been taken before the
    // counts are read.
    ASSERT_TRUE(m_handler->waitFor(Call{"read-error", dir("a"), {}, kErrorWatchLimit}));
    // b's last notice is its second watch-limit one, after the name too long: once it is told,
    // every notice of b has been counted.
    ASSERT_TRUE(m_handler->waitFor([&, afterLong = false](const Call& c) mutable {
        afterLong = afterLong || c.path == dir("b") + "/long";
        return afterLong && c.path == dir("b") && c.error == kErrorWatchLimit;
    }));
    const CDirectoryChangeWatcher::LossCounts all = m_watcher.getLossCounts();
    EXPECT_EQ(all.overflows, 2u);
    EXPECT_EQ(all.rescans, 1u);
    EXPECT_EQ(all.blindDirectories, 4u);
    EXPECT_GE(all.mostBlindDirectories, 4u);
    EXPECT_EQ(all.unreadDirectories, 2u);
    EXPECT_EQ(all.namesTooLong, 1u);
    EXPECT_EQ(m_watcher.getLostCount(), 5u) << "overflows, unread directories and names too long";
    const CDirectoryChangeWatcher::LossCounts ofB = m_watcher.getLossCounts(dir("b"));
    EXPECT_EQ(ofB.overflows, 1u);
    EXPECT_EQ(ofB.blindDirectories, 3u);
    EXPECT_EQ(ofB.mostBlindDirectories, 5u);
    // A directory without a watch reads as all zeros, not as an error.
    EXPECT_EQ(m_watcher.getLossCounts(dir("c")).overflows, 0u);
    // A watch that ends leaves none of its directories unwatched.
    EXPECT_TRUE(m_watcher.removeWatch(dir("b")));
    // Only a's latest count of 1 is left once b's 3 goes with its watch.
    EXPECT_EQ(m_watcher.getLossCounts().blindDirectories, 1u);
}

TEST_F(WatcherTest, AStopDeliversWhatTheSourceHeldBackBeforeTheStopNotice)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    auto control = m_sources.control(dir("a"));
    {
        std::lock_guard guard(control->lock);
        FakeFill held;
        held.records = {{kChangeRemoved, "moved-out"}};
        // Fills kept in heldUntilFinish come out of the source only when it is finished, so the
        // removal they hold can be seen only through the stop.
        control->heldUntilFinish.push_back(held);
    }
    EXPECT_TRUE(m_watcher.removeWatch(dir("a")));
    EXPECT_THAT(m_handler->calls(),
                ElementsAre(Call{"started", dir("a")}, Call{"removed", dir("a") + "/moved-out"}, Call{"stopped", dir("a")}));
}

TEST_F(WatcherTest, AStopThatCannotReadEverythingInTimeCountsWhatWasLeft)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    auto control = m_sources.control(dir("a"));
    {
        std::lock_guard guard(control->lock);
        // An endless source always has more to read, and 1234 is the count it reports as dropped
        // once a stop gives up reading; that count must appear both as leftAtStop and in the lost
        // count.
        control->endless = true;
        control->discardable = 1234;
    }
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_watcher.removeWatch(dir("a")));
    // Bounded, not timed: a drain that never ended would hang here.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    EXPECT_EQ(m_watcher.getLossCounts().leftAtStop, 1234u);
    EXPECT_EQ(m_watcher.getLostCount(), 1234u);
    // The stop notice still arrives after a drain that was cut short.
    EXPECT_TRUE(m_handler->waitFor(Call{"stopped", dir("a")}));
}

TEST_F(WatcherTest, FailedLaterReadRemovesTheWatchOnTheWorker)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    FakeFill fill;
    fill.records = {{kChangeAdded, "last"}};
    // A fill with both records and a failure delivers its record first, then the read error, and
    // then the worker takes the watch down on its own.
    fill.failure = kErrorDeviceIo;
    m_sources.control(dir("a"))->push(fill);
    ASSERT_TRUE(m_handler->waitFor(Call{"read-error", dir("a"), {}, kErrorDeviceIo}));
    // The record leaves the table first and is destroyed (releasing the handler) after.
    for (int i = 0; i < 500 && (m_watcher.hasWatch(dir("a")) || m_handler->getRefCount() != 1); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(m_watcher.hasWatch(dir("a")));
    EXPECT_EQ(m_handler->getWatchCount(), 0);
    EXPECT_EQ(m_handler->getRefCount(), 1);
    // The source is destroyed along with the record.
    EXPECT_TRUE(m_sources.control(dir("a"))->destroyed);
    EXPECT_THAT(callsOf(m_handler.get(), "added"), ElementsAre(Call{"added", dir("a") + "/last"}));
    // No stop handshake for it: the watch was never stopped.
    EXPECT_THAT(callsOf(m_handler.get(), "stopped"), ElementsAre());
    // True here although no watch is left, because a worker ran; the failure-table test gets false
    // because none ever started.
    EXPECT_TRUE(m_watcher.removeAllWatches());
}

TEST_F(WatcherTest, AddingADirectoryAgainReplacesItsWatchAndNamesCompareExactly)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    // addWatch is called directly rather than through add, so the test waits for all three calls
    // itself.
    ASSERT_EQ(m_watcher.addWatch(dir("a"), m_handler.get()), 0);
    // The old watch was stopped (that notice is waited for), then the new one started.
    ASSERT_TRUE(m_handler->waitForCount(3));
    EXPECT_THAT(m_handler->calls(), ElementsAre(Call{"started", dir("a")}, Call{"stopped", dir("a")},
                                                Call{"started", dir("a")}));
    // Still one watch for the handler: the replaced watch's count went with it.
    EXPECT_EQ(m_handler->getWatchCount(), 1);
    // Another spelling of the same directory is another watch.
    ASSERT_EQ(m_watcher.addWatch(dir("a") + "/", m_handler.get()), 0);
    EXPECT_TRUE(m_watcher.hasWatch(dir("a")));
    EXPECT_TRUE(m_watcher.hasWatch(dir("a") + "/"));
    EXPECT_FALSE(m_watcher.hasWatch(dir("A")));
    EXPECT_EQ(m_handler->getWatchCount(), 2);
}

TEST_F(WatcherTest, RemovedWatchLeavesASlotThatTheNextWatchTakes)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_EQ(add(name, m_handler.get()), 0);
    EXPECT_TRUE(m_watcher.removeWatch(dir("b")));
    // A second removal finds nothing under that name.
    EXPECT_FALSE(m_watcher.removeWatch(dir("b")));
    ASSERT_EQ(add("d", m_handler.get()), 0);
    // Clearing leaves only the stop notices of removeAllWatches to compare.
    m_handler->clear();
    EXPECT_TRUE(m_watcher.removeAllWatches());
    // Watches are stopped in slot order: d took b's slot.
    EXPECT_THAT(callsOf(m_handler.get(), "stopped"),
                ElementsAre(Call{"stopped", dir("a")}, Call{"stopped", dir("d")}, Call{"stopped", dir("c")}));
    EXPECT_EQ(m_handler->getWatchCount(), 0);
    // With its last watch gone the handler no longer points at any watcher.
    EXPECT_EQ(m_handler->getWatcher(), nullptr);
    EXPECT_EQ(m_handler->getRefCount(), 1);
    // A later watch starts a new worker.
    ASSERT_EQ(add("a", m_handler.get()), 0);
    EXPECT_TRUE(m_watcher.hasWatch(dir("a")));
}

TEST_F(WatcherTest, RemoveWatchReturnsOnlyAfterTheStopWasDelivered)
{
    ASSERT_EQ(add("a", m_handler.get()), 0);
    std::atomic<bool> delivered{false};
    // The hook sleeps inside the delivery of the stop, so delivered being true once removeWatch
    // returns shows that removeWatch waited for the handler to finish.
    m_handler->stopHook = [&delivered](const std::string&) {
        std::this_thread::sleep_for(150ms);
        delivered = true;
    };
    EXPECT_TRUE(m_watcher.removeWatch(dir("a")));
    EXPECT_TRUE(delivered);
}

TEST_F(WatcherTest, StopHandshakeKeepsTheCallersSendsServed)
{
    // The pump is made the waiting pump of the caller thread; the stop hook, running on the
    // notification thread, sends a closure to it that can run only while removeWatch serves the
    // pump during its wait.
    test_support::ClosurePump pump;
    bool ranOnCaller = false;
    std::thread caller([&] {
        s::thread::IWaitPump::setCurrent(&pump);
        const unsigned callerId = s::platform::currentThreadId();
        // The client's stop handler needs the removing thread: without the pump, a deadlock.
        m_handler->stopHook = [&](const std::string&) {
            pump.send([&] { ranOnCaller = s::platform::currentThreadId() == callerId; });
        };
        if (add("a", m_handler.get()) == 0)
            m_watcher.removeWatch(dir("a"));
        s::thread::IWaitPump::setCurrent(nullptr);
    });
    caller.join();
    EXPECT_TRUE(ranOnCaller);
    // Exactly one closure was served, and on the thread that called removeWatch.
    EXPECT_EQ(pump.served, 1);
    EXPECT_THAT(callsOf(m_handler.get(), "stopped"), ElementsAre(Call{"stopped", dir("a")}));
}

TEST_F(WatcherTest, OneNotificationThreadServesAllWatchesAndComesBackAfterTheLast)
{
    // A thread id of 0 means that no notification thread exists yet.
    ASSERT_EQ(CDelayedNotificationThread::getThreadId(), 0U);
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_EQ(add(name, m_handler.get()), 0);
        m_sources.control(dir(name))->pushRecords({{kChangeAdded, "x"}});
    }
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(m_handler->waitFor(Call{"added", dir(name) + "/x"}));
    const unsigned thread = CDelayedNotificationThread::getThreadId();
    EXPECT_NE(thread, 0U);
    // Every call, the start notices included, came from the same thread, so all three watches
    // share it.
    for (const Call& call : m_handler->calls())
        EXPECT_EQ(call.thread, thread) << call;
    // One carrier for each of the three watches; both the carrier count and the thread id drop to
    // zero after the last watch goes.
    EXPECT_EQ(CDelayedNotificationThread::getCarrierCount(), 3);

    EXPECT_TRUE(m_watcher.removeAllWatches());
    EXPECT_EQ(CDelayedNotificationThread::getCarrierCount(), 0);
    EXPECT_EQ(CDelayedNotificationThread::getThreadId(), 0U);

    m_handler->clear();
    ASSERT_EQ(add("d", m_handler.get()), 0);
    m_sources.control(dir("d"))->pushRecords({{kChangeAdded, "y"}});
    ASSERT_TRUE(m_handler->waitFor(Call{"added", dir("d") + "/y"}));
    // The id is only checked to be non-zero and to match the delivering thread, because a new
    // thread may reuse a number.
    EXPECT_NE(CDelayedNotificationThread::getThreadId(), 0U);
    EXPECT_EQ(m_handler->calls().back().thread, CDelayedNotificationThread::getThreadId());
}

TEST_F(WatcherTest, AddWatchThatRunsOutOfMemoryFailsOrGivesAWorkingWatch)
{
    // Every allocation addWatch makes on the calling thread is made to fail in turn, the
    // notification thread's and the worker's start included (each round starts without them).
    const std::string directory = dir("a");
    bool swept = false;
    for (int nth = 1; nth < 1000 && !swept; ++nth) {
        // failAllocation(nth) makes the nth allocation fail; once addWatch makes fewer than nth
        // allocations none fails, swept turns true and every failure point has been tried.
        test_support::failAllocation(nth);
        const int result = m_watcher.addWatch(directory, m_handler.get());
        swept = !test_support::allocationFailed();
        // Faults are turned off before the checks, so the test's own allocations succeed.
        test_support::failAllocation(0);
        if (result == 0) {
            EXPECT_TRUE(m_handler->waitFor(Call{"started", dir("a")})) << nth;
            m_sources.control(dir("a"))->pushRecords({{kChangeAdded, "x"}});
            EXPECT_TRUE(m_handler->waitFor(Call{"added", dir("a") + "/x"})) << nth;
            EXPECT_TRUE(m_watcher.removeWatch(dir("a"))) << nth;
        } else {
            EXPECT_EQ(result, kErrorOutOfMemory) << nth;
            EXPECT_FALSE(m_watcher.hasWatch(dir("a"))) << nth;
        }
        // Whichever way the round went, no reference and no watch count may be left behind.
        EXPECT_EQ(m_handler->getRefCount(), 1) << nth;
        EXPECT_EQ(m_handler->getWatchCount(), 0) << nth;
        m_watcher.removeAllWatches();
        m_handler->clear();
    }
    EXPECT_TRUE(swept);
}

TEST_F(WatcherTest, HandlerMayRemoveItsOwnWatchFromItsNotification)
{
    // With the stop notice the worker waits for the notification thread to deliver it; without
    // it, destroying the watch waits for that thread to deliver what is queued.
    for (const std::uint32_t flags : {std::uint32_t{CDelayedDirectoryChangeHandler::MatchFileNameOnly},
                                      std::uint32_t{CDelayedDirectoryChangeHandler::NoWatchStoppedNotice}}) {
        // Each flag gets a watcher of its own, built with that flag and pointed at the same
        // sources.
        CDirectoryChangeWatcher watcher(false, flags);
        watcher.setChangeSourceFactory(&m_sources);
        HandlerRef<> handler;
        std::promise<bool> removed;
        // The hook runs on the notification thread while x is being delivered; only that call
        // matches, so the promise is set once.
        handler->callHook = [&](const Call& call) {
            if (call.kind == "added" && call.path == dir("a") + "/x")
                removed.set_value(watcher.removeWatch(dir("a")));
        };
        ASSERT_EQ(watcher.addWatch(dir("a"), handler.get()), 0);
        m_sources.control(dir("a"))->pushRecords({{kChangeAdded, "x"}, {kChangeAdded, "y"}});
        std::future<bool> done = removed.get_future();
        // The 10 s bound turns a deadlock in the self-removal into a failure instead of a hang.
        ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << flags;
        EXPECT_TRUE(done.get());
        EXPECT_FALSE(watcher.hasWatch(dir("a")));
        EXPECT_EQ(handler->getRefCount(), 1);
        // y is still delivered after the removal, and the stop notice appears only when the flag
        // does not turn it off.
        std::vector<Call> expected{{"started", dir("a")}, {"added", dir("a") + "/x"}, {"added", dir("a") + "/y"}};
        if (flags == CDelayedDirectoryChangeHandler::MatchFileNameOnly)
            expected.push_back(Call{"stopped", dir("a")});
        EXPECT_THAT(handler->calls(), testing::ElementsAreArray(expected)) << flags;

        // That was the last watch: the notification thread ended itself, and a new watch has one.
        handler->callHook = nullptr;
        handler->clear();
        ASSERT_EQ(watcher.addWatch(dir("a"), handler.get()), 0);
        m_sources.control(dir("a"))->pushRecords({{kChangeAdded, "z"}});
        EXPECT_TRUE(handler->waitFor(Call{"added", dir("a") + "/z"}));
    }
}

TEST_F(WatcherTest, HandlerMayAskTheWatcherWhileItsFailedWatchIsTakenDown)
{
    std::promise<void> asked;
    m_handler->callHook = [&](const Call& call) {
        if (call.kind != "read-error")
            return;
        // The worker takes the failed watch out of the table meanwhile, and then waits for this
        // notice to have been delivered.
        while (m_watcher.hasWatch(dir("a")) || !m_watcher.getWatchBackend(dir("a")).empty())
            std::this_thread::sleep_for(1ms);
        asked.set_value();
    };
    ASSERT_EQ(add("a", m_handler.get()), 0);
    FakeFill fill;
    fill.failure = kErrorDeviceIo;
    m_sources.control(dir("a"))->push(fill);
    EXPECT_EQ(asked.get_future().wait_for(10s), std::future_status::ready);
    // The handler's reference is dropped after the notice has been delivered, so it is polled for.
    for (int i = 0; i < 500 && m_handler->getRefCount() != 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(m_handler->getRefCount(), 1);
}

TEST_F(WatcherTest, HandlerMayAskTheWatcherWhileAnotherWatchIsRemoved)
{
    HandlerRef<> other;
    ASSERT_EQ(add("a", other.get()), 0);
    std::promise<void> entered;
    std::promise<void> removerStarted;
    std::shared_future<void> removing = removerStarted.get_future().share();
    std::promise<bool> asked;
    m_handler->callHook = [&](const Call& call) {
        if (call.kind != "added")
            return;
        entered.set_value();
        // The notification thread is held inside b's delivery until the remover thread is running.
        removing.wait();
        // The remover holds the table lock by now and waits for the worker, which waits for this
        // thread to deliver the other watch's stop notice.
        std::this_thread::sleep_for(50ms);
        // Asked while the remover waits, b must still be watched and the query must not block.
        asked.set_value(m_watcher.hasWatch(dir("b")));
    };
    // The hook is set before the watch starts: the notification thread reads it from then on.
    ASSERT_EQ(add("b", m_handler.get()), 0);
    m_sources.control(dir("b"))->pushRecords({{kChangeAdded, "x"}});
    entered.get_future().wait();
    std::thread remover([&] {
        removerStarted.set_value();
        m_watcher.removeWatch(dir("a"));
    });
    std::future<bool> done = asked.get_future();
    // get is called only on a ready future, since otherwise it would block for ever.
    const bool answered = done.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(answered);
    remover.join();
    if (answered) {
        EXPECT_TRUE(done.get());
    }
    EXPECT_TRUE(other->waitFor(Call{"stopped", dir("a")}));
}

TEST_F(WatcherTest, DescriptorThatCannotBeRearmedFailsTheWatch)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The read end of the pipe is registered as the descriptor of a's source, so the port arms it.
    m_sources.registerDescriptor(dir("a"), pipe[0]);
    ASSERT_EQ(add("a", m_handler.get()), 0);
    // A descriptor closed behind the port's back can no longer be rearmed.
    FakeFill fill;
    fill.records = {{kChangeAdded, "x"}};
    // This runs during the fill and closes both ends, so rearming afterwards fails and the watch
    // must end with a read error.
    fill.during = [&pipe] {
        ::close(pipe[0]);
        ::close(pipe[1]);
    };
    m_sources.control(dir("a"))->push(std::move(fill));
    EXPECT_TRUE(m_handler->waitFor([&](const Call& c) { return c.kind == "read-error" && c.path == dir("a"); }));
    // The removal follows the read error on the worker, so it is polled for up to about 5 s.
    for (int i = 0; i < 500 && m_watcher.hasWatch(dir("a")); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(m_watcher.hasWatch(dir("a")));
}

TEST_F(WatcherTest, RemoveAllWatchesWithoutAWorkerReturnsFalse)
{
    // A watcher that never added a watch returns false from all three removals.
    CDirectoryChangeWatcher idle;
    EXPECT_FALSE(idle.removeAllWatches());
    EXPECT_FALSE(idle.removeWatch(dir("a")));
    EXPECT_FALSE(idle.removeWatchesOf(m_handler.get()));
}

TEST_F(WatcherTest, WatchesOfOneHandlerGoTogether)
{
    HandlerRef<> other;
    ASSERT_EQ(add("a", m_handler.get()), 0);
    ASSERT_EQ(add("b", m_handler.get()), 0);
    ASSERT_EQ(add("c", other.get()), 0);
    EXPECT_EQ(m_handler->getWatchCount(), 2);
    // stopAllWatches removes only this handler's two watches; c, owned by the other handler,
    // stays, and afterwards removeWatchesOf finds nothing left to remove.
    EXPECT_TRUE(m_handler->stopAllWatches());
    EXPECT_FALSE(m_watcher.hasWatch(dir("a")));
    EXPECT_FALSE(m_watcher.hasWatch(dir("b")));
    EXPECT_TRUE(m_watcher.hasWatch(dir("c")));
    EXPECT_EQ(m_handler->getWatchCount(), 0);
    EXPECT_FALSE(m_watcher.removeWatchesOf(m_handler.get()));
}

TEST_F(WatcherTest, HandlerMovedToAnotherWatcherLeavesTheFirst)
{
    CDirectoryChangeWatcher second;
    second.setChangeSourceFactory(&m_sources);
    ASSERT_EQ(add("a", m_handler.get()), 0);
    // Adding the handler to a second watcher drops its watch in the first, and its watch count
    // counts only the new one.
    ASSERT_EQ(second.addWatch(dir("b"), m_handler.get()), 0);
    EXPECT_FALSE(m_watcher.hasWatch(dir("a")));
    EXPECT_TRUE(second.hasWatch(dir("b")));
    EXPECT_EQ(m_handler->getWatcher(), &second);
    EXPECT_EQ(m_handler->getWatchCount(), 1);
}

TEST_F(WatcherTest, HandlerWhoseLastReferenceGoesWithItsWatchIsDestroyed)
{
    class Counted : public RecordingHandler {
    public:
        explicit Counted(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}
        ~Counted() override { ++m_destroyed; }

    private:
        std::atomic<int>& m_destroyed;
    };
    std::atomic<int> destroyed{0};
    auto* handler = new Counted(destroyed);
    ASSERT_EQ(add("a", handler), 0);
    // Releasing the test's own reference leaves the watch's reference as the only one, so the
    // destructor runs only when removeWatch drops it.
    handler->release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(m_watcher.removeWatch(dir("a")));
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
