/*
 * Tests CDelayedDirectoryChangeHandler, which accepts notifications on the poster's thread and
 * delivers them to a client handler on a notification thread that its carriers share. The cases
 * cover several areas: how passesFilter combines flags, include and exclude patterns and the
 * client's own filter; delivery order and thread; entry kinds, facts and program passing through
 * (singly and when held wake-ups pack posts together); clients that only know path callbacks or
 * hear of found entries; notice flags; a blocking onWatchStopped; contained client exceptions; the
 * shared thread's lifetime by carrier count; and allocation failure while packing. The Dispatcher
 * wrapper ties each handler's release to a wait for everything it posted.
 */
#include "monitor/CDelayedDirectoryChangeHandler.h"
#include "monitor/CDelayedNotificationThread.h"
#include "monitor/DelayedNotification.h"

#include "MonitorTestSupport.h"
#include "support/AllocationFaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using namespace monitor_test;
using Flags = CDelayedDirectoryChangeHandler;
using testing::ElementsAre;
namespace fs = std::filesystem;

// A dispatcher around a client; waits for what it posted before it goes.
class Dispatcher {
public:
    // The wrapper owns the handler through a raw pointer and ends it with release(), never delete;
    // the flags go straight through to the handler.
    Dispatcher(CDirectoryChangeHandler* client, std::uint32_t flags)
        : m_dispatcher(new CDelayedDirectoryChangeHandler(client, false, flags))
    {
    }
    ~Dispatcher()
    {
        // Waiting first means every post already made has reached the client before the handler is
        // released, so code that reads the client after a Dispatcher's scope sees all deliveries.
        m_dispatcher->waitUntilDispatched();
        m_dispatcher->release();
    }
    // Forwards to the handler so tests call its notification and filter methods directly.
    CDelayedDirectoryChangeHandler* operator->() const { return m_dispatcher; }

private:
    CDelayedDirectoryChangeHandler* m_dispatcher;
};

TEST(DelayedDispatchTest, FilterTestFollowsTheFlags)
{
    // One row per filter case: the flags, patterns and record to test, what the client's accept
    // returns, the expected passesFilter result and how often the client's accept must have been
    // called.
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::vector<std::string> include;
        std::vector<std::string> exclude;
        int type;
        std::string path;
        std::string newPath;
        bool handlerAccepts;
        bool passes;
        int handlerAsked;
    };
    // A change's type, with its action in the facts.
    const int created = s::platform::kChangeAdded;
    // Only these two values are platform change actions; every other type in the table is a
    // notification type used as the record's type directly.
    const int renamed = s::platform::kChangeRenamedOldName;
    // Read across rows: with HandlerFilterFirst a refusing client ends the test after one ask, a
    // rename passes if either name matches, and errors and start or stop notices pass without
    // asking the client and despite "*.never".
    const Case cases[] = {
        {"the handler decides", Flags::MatchFileNameOnly, {}, {}, created, "/w/a.txt", "", true, true, 1},
        {"the handler refuses", Flags::MatchFileNameOnly, {}, {}, created, "/w/a.txt", "", false, false, 1},
        {"no test at all", Flags::SkipPatternTest | Flags::SkipHandlerFilter, {}, {}, created, "/w/a", "", false, true, 0},
        {"include matches the name", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {"*.txt"}, {}, created,
         "/w/a.txt", "", false, true, 0},
        {"include misses the name", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {"*.txt"}, {}, created,
         "/w/a.log", "", true, false, 0},
        {"handler first refuses", Flags::MatchFileNameOnly | Flags::HandlerFilterFirst, {"*.txt"}, {}, created,
         "/w/a.txt", "", false, false, 1},
        {"handler first, then the pattern fails", Flags::MatchFileNameOnly | Flags::HandlerFilterFirst, {"*.txt"}, {},
         created, "/w/a.log", "", true, false, 1},
        {"handler first is asked once", Flags::MatchFileNameOnly | Flags::HandlerFilterFirst, {"*.txt"}, {}, created,
         "/w/a.txt", "", true, true, 1},
        {"relative path matches", Flags::MatchRelativePath | Flags::SkipHandlerFilter, {"sub/*"}, {}, created,
         "/w/sub/x", "", true, true, 0},
        {"relative path misses", Flags::MatchRelativePath | Flags::SkipHandlerFilter, {"sub/*"}, {}, created,
         "/w/other/x", "", true, false, 0},
        {"full path matches", Flags::MatchFullPath | Flags::SkipHandlerFilter, {"/w/*"}, {}, created, "/w/x", "", true,
         true, 0},
        {"full path misses", Flags::MatchFullPath | Flags::SkipHandlerFilter, {"x*"}, {}, created, "/w/x", "", true,
         false, 0},
        {"no match flag means the full path", Flags::SkipHandlerFilter, {"/w/*"}, {}, created, "/w/x", "", true, true, 0},
        {"exclude wins", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {}, {"*.tmp"}, created, "/w/a.tmp", "",
         true, false, 0},
        {"exclude misses", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {}, {"*.tmp"}, created, "/w/a.txt", "",
         true, true, 0},
        {"rename passes on its new name", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {"*.txt"}, {}, renamed,
         "/w/a.log", "/w/a.txt", true, true, 0},
        {"rename fails on both names", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {"*.txt"}, {}, renamed,
         "/w/a.log", "/w/b.log", true, false, 0},
        {"new name in a longer directory", Flags::MatchFileNameOnly | Flags::SkipHandlerFilter, {"new.txt"}, {},
         renamed, "/w/old.log", "/w/long/directory/new.txt", true, true, 0},
        {"read errors always pass", Flags::MatchFileNameOnly, {"*.never"}, {}, DelayedNotification::kReadError, "/w",
         "", false, true, 0},
        {"start notices always pass", Flags::MatchFileNameOnly, {"*.never"}, {}, DelayedNotification::kWatchStarted,
         "/w", "", false, true, 0},
        {"stop notices always pass", Flags::MatchFileNameOnly, {"*.never"}, {}, DelayedNotification::kWatchStopped,
         "/w", "", false, true, 0},
    };
    // Each case builds a fresh client and dispatcher, so acceptCalls counts only that case's asks.
    for (const Case& c : cases) {
        HandlerRef<> client;
        // The lambda holds the case by reference, which lives longer than this iteration's
        // dispatcher.
        client->accept = [&c](int, const std::string&, const std::string&) { return c.handlerAccepts; };
        Dispatcher dispatcher(client.get(), c.flags);
        dispatcher->setRelativePathOffset(3);
        dispatcher->setPatterns(c.include, c.exclude);
        DelayedNotification record;
        // A created or renamed row becomes a kChange record carrying the action in its facts;
        // other rows leave the facts as default-constructed.
        const bool change = c.type == created || c.type == renamed;
        record.type = change ? DelayedNotification::kChange : c.type;
        if (change)
            record.facts.action = static_cast<s::platform::ChangeAction>(c.type);
        record.path = c.path;
        record.newPath = c.newPath;
        // The record carries its own offset, kept equal to the dispatcher's so both views of the
        // relative path agree.
        record.relativePathOffset = 3;
        // The case's text labels any failure so the row can be found.
        EXPECT_EQ(dispatcher->passesFilter(record), c.passes) << c.what;
        EXPECT_EQ(client->acceptCalls, c.handlerAsked) << c.what;
    }
}

TEST(DelayedDispatchTest, EveryNotificationReachesTheClientOnTheNotificationThread)
{
    // The client is declared outside the block so it outlives the Dispatcher, whose destructor
    // waits for delivery.
    HandlerRef<> client;
    {
        Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
        dispatcher->onWatchStarted(0, "/w");
        dispatcher->onCreated("/w/a");
        dispatcher->onModified("/w/a");
        dispatcher->onRenamed("/w/a", "/w/b");
        dispatcher->onDeleted("/w/b");
        dispatcher->onReadError(1022, "/w");
        dispatcher->onWatchStopped("/w");
        // Waited for: the stop notice came last and was delivered before onWatchStopped returned.
        EXPECT_THAT(client->calls(), ElementsAre(Call{"started", "/w"}, Call{"added", "/w/a"}, Call{"modified", "/w/a"},
                                                 Call{"renamed", "/w/a", "/w/b"}, Call{"removed", "/w/b"},
                                                 Call{"read-error", "/w", {}, 1022}, Call{"stopped", "/w"}));
        // The notification thread's id is nonzero while it runs and must differ from the thread
        // that posted.
        const unsigned notificationThread = CDelayedNotificationThread::getThreadId();
        EXPECT_NE(notificationThread, 0U);
        EXPECT_NE(notificationThread, s::platform::currentThreadId());
        // Every recorded call, not just the first, must have run on that one thread.
        for (const Call& call : client->calls())
            EXPECT_EQ(call.thread, notificationThread) << call;
    }
}

TEST(DelayedDispatchTest, EntryKindsReachTheClientWithTheirNotifications)
{
    using s::platform::EntryKind;
    // Single posts, and posts packed together into one buffer.
    for (const bool held : {false, true}) {
        HandlerRef<> client;
        Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
        // Holding wake-ups before posting lets the seven posts pack into one buffer, delivered
        // only after releaseWakeUps.
        if (held)
            dispatcher->holdWakeUps();
        dispatcher->onChange(changeOf(s::platform::kChangeAdded, "/w/d", {}, EntryKind::Directory));
        dispatcher->onChange(changeOf(s::platform::kChangeAdded, "/w/f", {}, EntryKind::NotDirectory));
        dispatcher->onModified("/w/f");
        dispatcher->onChange(changeOf(s::platform::kChangeRenamedOldName, "/w/d", "/w/e", EntryKind::Directory));
        dispatcher->onCreated("/w/g");
        dispatcher->onChange(changeOf(s::platform::kChangeRenamedOldName, "/w/f", "/w/h", EntryKind::NotDirectory));
        dispatcher->onRenamed("/w/g", "/w/i");
        if (held)
            dispatcher->releaseWakeUps();
        dispatcher->waitUntilDispatched();
        const std::vector<Call> calls = client->calls();
        ASSERT_THAT(calls, ElementsAre(Call{"added", "/w/d"}, Call{"added", "/w/f"}, Call{"modified", "/w/f"},
                                       Call{"renamed", "/w/d", "/w/e"}, Call{"added", "/w/g"},
                                       Call{"renamed", "/w/f", "/w/h"}, Call{"renamed", "/w/g", "/w/i"}))
            << held;
        // Only onChange carries an entry kind; the path-only calls onModified, onCreated and
        // onRenamed arrive as Unknown.
        const EntryKind expected[] = {EntryKind::Directory, EntryKind::NotDirectory, EntryKind::Unknown,
                                      EntryKind::Directory, EntryKind::Unknown,      EntryKind::NotDirectory,
                                      EntryKind::Unknown};
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i].entry, expected[i]) << calls[i] << (held ? ", held" : "");
    }
}

// Keeps what each change brought.
class FactsHandler : public CDirectoryChangeHandler {
public:
    // Keeps each change's facts and the name of its process, or "-" when the change has none.
    void onChange(const s::platform::ChangeValue& change) override
    {
        facts.push_back(change.facts);
        programs.push_back(change.process != nullptr ? change.process->name : std::string("-"));
    }
    std::vector<s::platform::ChangeFacts> facts;
    std::vector<std::string> programs;
};

TEST(DelayedDispatchTest, AChangeReachesTheClientWithEveryFactAndItsProgram)
{
    // The ProcessRef adopts the new ProcessInfo and lives to the end of the test, while the change
    // itself carries only the raw pointer.
    auto* program = new s::platform::ProcessInfo();
    program->pid = 41;
    program->name = "writer";
    const s::platform::ProcessRef held = s::platform::ProcessRef::adopt(program);
    s::platform::ChangeValue change;
    // Field order is time, tie, action, entry kind, contentUnseen, size, as the checks below read
    // them back.
    change.facts = {1700000000123, 7, s::platform::kChangeModified, s::platform::EntryKind::NotDirectory, false, 42};
    change.path = "/w/a";
    change.process = program;
    HandlerRef<FactsHandler> client;
    {
        Dispatcher dispatcher(client.get(), Flags::SkipPatternTest);
        dispatcher->onChange(change);
        // Changing the value after the first post must not alter what was posted: the first
        // delivery still reports Modified, contentUnseen false and the program.
        change.facts.action = s::platform::kChangeAdded;
        change.facts.contentUnseen = true;
        // With no process the client records "-".
        change.process = nullptr;
        dispatcher->onChange(change);
    }
    // Leaving the block above destroyed the Dispatcher, whose wait guarantees both changes have
    // been delivered by here.
    ASSERT_EQ(client->facts.size(), 2U);
    const s::platform::ChangeFacts& first = client->facts[0];
    EXPECT_EQ(first.time, 1700000000123);
    EXPECT_EQ(first.tie, 7U);
    EXPECT_EQ(first.action, s::platform::kChangeModified);
    EXPECT_EQ(first.entryKind, s::platform::EntryKind::NotDirectory);
    EXPECT_FALSE(first.contentUnseen);
    EXPECT_EQ(first.size, 42);
    EXPECT_EQ(client->facts[1].action, s::platform::kChangeAdded);
    EXPECT_TRUE(client->facts[1].contentUnseen);
    EXPECT_THAT(client->programs, ElementsAre("writer", "-"));
}

// A client that knows only the operations by path.
class KindlessHandler : public CDirectoryChangeHandler {
public:
    // Only path callbacks are overridden, so the base onChange must turn change values into these
    // calls.
    void onCreated(const std::string& path) override { calls.push_back("added " + path); }
    void onRenamed(const std::string& oldPath, const std::string& newPath) override
    {
        calls.push_back("renamed " + oldPath + " " + newPath);
    }
    std::vector<std::string> calls;
};

// Adds onModified so the extra write reported for a found file with data can be seen.
class KindlessWriter : public KindlessHandler {
public:
    void onModified(const std::string& path) override { calls.push_back("modified " + path); }
};

TEST(DelayedDispatchTest, ClientWithoutTheChangeValueStillGetsEveryNotification)
{
    HandlerRef<KindlessHandler> client;
    Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
    dispatcher->onChange(changeOf(s::platform::kChangeAdded, "/w/d", {}, s::platform::EntryKind::Directory));
    dispatcher->onChange(changeOf(s::platform::kChangeRenamedOldName, "/w/d", "/w/e", s::platform::EntryKind::Directory));
    dispatcher->onCreated("/w/f");
    dispatcher->waitUntilDispatched();
    EXPECT_THAT(client->calls, ElementsAre("added /w/d", "renamed /w/d /w/e", "added /w/f"));
}

// A client that hears of entries found by a scan, and what its filter was asked.
class FindingHandler : public KindlessHandler {
public:
    // Changes marked contentUnseen are recorded as found, with their directory kind; all others
    // fall back to the base conversion into path calls.
    void onChange(const s::platform::ChangeValue& change) override
    {
        if (!change.facts.contentUnseen) {
            KindlessHandler::onChange(change);
            return;
        }
        calls.push_back("found " + std::string(change.path) +
                        (change.facts.entryKind == s::platform::EntryKind::Directory ? " (directory)" : ""));
    }
    // Records each ask with its action and path, and always accepts.
    bool acceptChange(int action, const std::string& path, const std::string&) override
    {
        calls.push_back("asked " + std::to_string(action) + " " + path);
        return true;
    }
};

TEST(DelayedDispatchTest, AnEntryFoundIsACreationThatMayHaveBeenWritten)
{
    TempFolder dir;
    dir.write("full", "hello");
    dir.write("empty", "");
    fs::create_directory(dir.path() / "sub");
    const std::string full = dir.file("full");
    const std::string empty = dir.file("empty");
    const std::string sub = dir.file("sub");
    // This file is never created, yet a found notice for it still yields a creation.
    const std::string gone = dir.file("gone");
    {
        // By default a creation, and a write when it is a file that holds data.
        HandlerRef<KindlessWriter> client;
        Dispatcher dispatcher(client.get(), Flags::SkipPatternTest);
        // Only "full" holds data, so only it yields a modified call after its added call; "empty"
        // and "gone" yield just the creation.
        for (const std::string& path : {full, empty, gone})
            dispatcher->onChange(foundChange(path, s::platform::EntryKind::NotDirectory));
        dispatcher->onChange(foundChange(sub, s::platform::EntryKind::Directory));
        dispatcher->waitUntilDispatched();
        EXPECT_THAT(client->calls, ElementsAre("added " + full, "modified " + full, "added " + empty, "added " + gone,
                                               "added " + sub));
    }
    // A client of its own hears of it as found, and its filter takes it for a creation.
    HandlerRef<FindingHandler> client;
    Dispatcher dispatcher(client.get(), Flags::SkipPatternTest);
    dispatcher->onChange(foundChange(sub, s::platform::EntryKind::Directory));
    dispatcher->waitUntilDispatched();
    // The filter is asked before the found notice is delivered, and with the action it sees for a
    // creation.
    EXPECT_THAT(client->calls, ElementsAre("asked 1 " + sub, "found " + sub + " (directory)"));
}

TEST(DelayedDispatchTest, NoticeFlagsLeaveOutStartAndStop)
{
    HandlerRef<> client;
    // Both notice flags together leave out the start and stop notices while the creation still
    // passes.
    Dispatcher dispatcher(client.get(), Flags::NoWatchStartedNotice | Flags::NoWatchStoppedNotice);
    dispatcher->onWatchStarted(0, "/w");
    dispatcher->onCreated("/w/a");
    dispatcher->onWatchStopped("/w");
    dispatcher->waitUntilDispatched();
    EXPECT_THAT(client->calls(), ElementsAre(Call{"added", "/w/a"}));
}

TEST(DelayedDispatchTest, WatchStoppedReturnsOnlyAfterTheClientHasSeenIt)
{
    HandlerRef<> client;
    std::atomic<bool> seen{false};
    // The hook sleeps before setting seen, so seen reads true below only if onWatchStopped waited
    // for the client to finish.
    client->stopHook = [&seen](const std::string&) {
        std::this_thread::sleep_for(100ms);
        seen = true;
    };
    Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
    dispatcher->onWatchStopped("/w");
    EXPECT_TRUE(seen);
}

class ThrowingHandler : public RecordingHandler {
public:
    // A creation throws a standard exception; every other change is recorded.
    void onChange(const s::platform::ChangeValue& change) override
    {
        if (change.facts.action == s::platform::kChangeAdded)
            throw std::runtime_error("client failure");
        RecordingHandler::onChange(change);
    }
    // Throws a value that is not a standard exception at all.
    void onWatchStopped(const std::string&) override { throw 42; }
};

TEST(DelayedDispatchTest, ClientExceptionsAreContained)
{
    HandlerRef<ThrowingHandler> client;
    Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
    // Only the two throwing posts are captured; onWatchStopped waits for its delivery, so both
    // failures have happened before capture ends.
    testing::internal::CaptureStderr();
    dispatcher->onCreated("/w/a");
    dispatcher->onWatchStopped("/w");
    const std::string errors = testing::internal::GetCapturedStderr();
    // Posting after both exceptions shows the notification thread still delivers.
    dispatcher->onModified("/w/a");
    dispatcher->waitUntilDispatched();
    EXPECT_THAT(client->calls(), ElementsAre(Call{"modified", "/w/a"}));
    // Both failures together must leave exactly one line of error output, naming the watched path.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_THAT(errors, testing::HasSubstr("/w"));
}

TEST(DelayedDispatchTest, OneNotificationThreadServesEveryCarrierAndEndsWithTheLast)
{
    // The test needs a clean start: no carriers alive and no thread running, shown by id 0.
    ASSERT_EQ(CDelayedNotificationThread::getCarrierCount(), 0);
    EXPECT_EQ(CDelayedNotificationThread::getThreadId(), 0U);
    HandlerRef<> client;
    {
        Dispatcher first(client.get(), Flags::MatchFileNameOnly);
        Dispatcher second(client.get(), Flags::MatchFileNameOnly);
        Dispatcher third(client.get(), Flags::MatchFileNameOnly);
        // Each live handler counts as one carrier of the shared thread.
        EXPECT_EQ(CDelayedNotificationThread::getCarrierCount(), 3);
        first->onCreated("/1");
        second->onCreated("/2");
        third->onCreated("/3");
        // Waiting on the last handler must already cover all three posts, as the size check
        // requires.
        third->waitUntilDispatched();
        const std::vector<Call> calls = client->calls();
        ASSERT_EQ(calls.size(), 3U);
        for (const Call& call : calls)
            EXPECT_EQ(call.thread, calls[0].thread);
    }
    // Once the last carrier is gone the count returns to 0 and the thread id to 0.
    EXPECT_EQ(CDelayedNotificationThread::getCarrierCount(), 0);
    EXPECT_EQ(CDelayedNotificationThread::getThreadId(), 0U);
    client->clear();
    {
        // A new carrier starts the thread again.
        Dispatcher again(client.get(), Flags::MatchFileNameOnly);
        again->onCreated("/4");
        again->waitUntilDispatched();
        EXPECT_NE(CDelayedNotificationThread::getThreadId(), 0U);
        EXPECT_THAT(client->calls(), ElementsAre(Call{"added", "/4"}));
    }
}

TEST(DelayedDispatchTest, HeldWakeUpsStillDeliverEverything)
{
    HandlerRef<> client;
    Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
    dispatcher->holdWakeUps();
    for (int i = 0; i < 1000; ++i)
        dispatcher->onCreated("/w/" + std::to_string(i));
    dispatcher->releaseWakeUps();
    // Waits by count, not by dispatch, and fails if fewer than 1000 calls arrive.
    EXPECT_TRUE(client->waitForCount(1000));
    const std::vector<Call> calls = client->calls();
    ASSERT_EQ(calls.size(), 1000U);
    // The last path being "/w/999" shows the held posts kept their order.
    EXPECT_EQ(calls.back().path, "/w/999");
}

TEST(DelayedDispatchTest, NotificationThatCannotBePackedLeavesNothingBehind)
{
    // Each allocation of a post is made to fail in turn, on a fresh thread whose buffers start
    // empty: that notification may be lost, but the next one arrives whole and nothing else does.
    const std::string failing = "/w/" + std::string(1000, 'f');
    for (const bool held : {false, true}) {
        HandlerRef<> client;
        Dispatcher dispatcher(client.get(), Flags::MatchFileNameOnly);
        std::vector<Call> after;
        bool swept = false;
        // Failing the first, second, third allocation and so on in turn; once a pass meets no
        // failure every allocation of the post has been tried, and 99 passes bound the loop.
        for (int nth = 1; nth < 100 && !swept; ++nth) {
            const std::string next = "/w/after-" + std::to_string(nth);
            // A new thread each pass gives buffers that start empty, as the comment above
            // requires.
            std::thread poster([&] {
                if (held)
                    dispatcher->holdWakeUps();
                test_support::failAllocation(nth);
                dispatcher->onCreated(failing);
                // Swept when the nth allocation was never reached during this post.
                swept = !test_support::allocationFailed();
                // Zero stops the failing before the next post, which must therefore arrive whole.
                test_support::failAllocation(0);
                dispatcher->onCreated(next);
                if (held)
                    dispatcher->releaseWakeUps();
            });
            poster.join();
            // Each pass expects its own next creation, in pass order.
            after.push_back(Call{"added", next});
        }
        dispatcher->waitUntilDispatched();
        std::vector<Call> calls = client->calls();
        // The failing notification may or may not have arrived, so its copies are removed before
        // comparing.
        calls.erase(std::remove(calls.begin(), calls.end(), Call{"added", failing}), calls.end());
        EXPECT_TRUE(swept) << held;
        // Apart from those, exactly the next creations must arrive, in order, with nothing extra
        // or partial.
        EXPECT_THAT(calls, testing::ElementsAreArray(after)) << held;
    }
}

}  // namespace
