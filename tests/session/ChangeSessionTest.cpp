#include "ChangeLogTestSupport.h"
#include "changelog/ChangeFilters.h"
#include "changelog/ChangeLog.h"
#include "changelog/IChangeSubscriber.h"
#include "changelog/PendingChanges.h"
#include "changelog/RefreshSchedule.h"
#include "session/ChangeSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace changelog_test;
using namespace std::chrono_literals;
using K = fa::ChangeKind;
namespace session = s::file::session;

// Polls (1 ms steps) until the condition holds; false after 10 s, far beyond any wait here.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts the cycles a log saw end, and keeps its counts, from the cycle thread.
class CycleCounter {
public:
    void attach(fa::ChangeLog& log)
    {
        log.setCycleListener([this](const fa::ChangeLog::Counts& counts) {
            std::lock_guard hold(m_lock);
            ++m_cycles;
            m_counts = counts;
            m_changed.notify_all();
        });
    }
    int cycles() const
    {
        std::lock_guard hold(m_lock);
        return m_cycles;
    }
    fa::ChangeLog::Counts counts() const
    {
        std::lock_guard hold(m_lock);
        return m_counts;
    }
    // Waits (at most 10 s, far beyond any wait these tests cause) until more than count cycles ran.
    bool waitPast(int count)
    {
        std::unique_lock hold(m_lock);
        return m_changed.wait_for(hold, 10s, [&] { return m_cycles > count; });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_cycles = 0;
    fa::ChangeLog::Counts m_counts;
};

// A session without watches whose log shows a fake list; the test fills the queue.
class SessionFixture : public ::testing::Test {
protected:
    void TearDown() override { changes.stop(); }
    void startWith(int period, int limit)
    {
        log.setLimit(limit);
        counter.attach(log);
        changes.subscribe(log);
        changes.setPeriod(period);
        changes.start(false);
    }
    // As the access handlers queue a record: through append, which gives the arrival signal.
    void append(const std::string& path)
    {
        changes.pending().append(1, [&](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(K::Created, path)); });
    }

    fa::ChangeFilters filters{{"/"}};
    FakeList list;
    fa::ChangeLog log{filters, list};
    CycleCounter counter;
    session::ChangeSession changes{session::SessionSetup{{"/"}, {}, {}, nullptr, {}}};
};

// A period of five minutes: any cycle after the first two (the first, and the one the new period
// asks for) comes from a request, never from the period.
class SessionRequests : public SessionFixture {
protected:
    void SetUp() override
    {
        startWith(300000, fa::ChangeLog::kDefaultLimit);
        ASSERT_TRUE(counter.waitPast(0));
    }
};

TEST_F(SessionRequests, ClearEndsTheWaitAndTakesWhatWasPendingToo)
{
    const int before = counter.cycles();
    append("/a");
    append("/b");
    changes.clear();
    ASSERT_TRUE(counter.waitPast(before)) << "the clear did not end a wait of five minutes";
    changes.stop();
    EXPECT_TRUE(list.listedPaths().empty());
    EXPECT_EQ(list.rowsMade, 2);
    EXPECT_EQ(list.rowsGivenBack, 2);
    EXPECT_EQ(log.getCounts().logged, 2u);
}

TEST_F(SessionRequests, ANewPeriodAndAFilterChangeEndTheWait)
{
    int before = counter.cycles();
    append("/a");
    changes.setPeriod(300000);
    ASSERT_TRUE(counter.waitPast(before));
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/a"}));

    before = counter.cycles();
    filters.setKindFlags({false, true, true, true}, nullptr);
    changes.requestCycle();
    ASSERT_TRUE(counter.waitPast(before));
    EXPECT_TRUE(list.listedPaths().empty()) << "the created record is hidden";
}

TEST_F(SessionRequests, AStopHandsOverWhatWasPendingAndEveryRecordGoesBack)
{
    append("/a");
    const auto before = std::chrono::steady_clock::now();
    changes.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 60s) << "the stop waited out the period";
    EXPECT_FALSE(changes.isRunning());
    EXPECT_EQ(log.getCounts().logged, 1u) << "the last cycle takes what was pending";
    EXPECT_EQ(list.rowsMade, 1);
    EXPECT_EQ(list.rowsGivenBack, 1);
}

TEST_F(SessionRequests, ALowerLimitTrimsAtTheNextCycle)
{
    int before = counter.cycles();
    for (int i = 0; i < 10; ++i)
        append("/f" + std::to_string(i));
    changes.requestCycle();
    ASSERT_TRUE(counter.waitPast(before));
    EXPECT_EQ(list.listedPaths().size(), 10u);
    before = counter.cycles();
    log.setLimit(4);
    changes.requestCycle();
    ASSERT_TRUE(counter.waitPast(before));
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/f7", "/f8", "/f9"}));
}

// At real time: the cycles come from the pending queue's arrival signal.
class RealTimeRun : public SessionFixture {
protected:
    void SetUp() override
    {
        startWith(fa::kRealTimePeriod, 100000);
        // The first cycle, and the one the new period asked for.
        ASSERT_TRUE(eventually([&] { return changes.getCycleCount() >= 1; }));
        std::this_thread::sleep_for(50ms);
    }
    // steps x perStep arrivals under folder ("folder" step "-" i), a pause after each step; the
    // time they took.
    std::chrono::steady_clock::duration appendInSteps(const std::string& folder, int steps, int perStep,
                                                      std::chrono::milliseconds pause)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < steps; ++step) {
            for (int i = 0; i < perStep; ++i)
                append(folder + std::to_string(step) + "-" + std::to_string(i));
            std::this_thread::sleep_for(pause);
        }
        return std::chrono::steady_clock::now() - start;
    }
};

TEST_F(RealTimeRun, SleepsWhileNothingArrivesAndRunsOneCycleForAnArrival)
{
    const std::uint64_t cycles = changes.getCycleCount();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(changes.getCycleCount(), cycles) << "cycles ran with nothing arriving";

    append("/a");
    ASSERT_TRUE(eventually([&] { return counter.counts().logged == 1; })) << "the arrival ran no cycle";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(changes.getCycleCount(), cycles + 1) << "one record, one cycle";
    // No cycle runs now (the count said so), so the list can be read.
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/a"}));
}

// With nothing arriving the cycle thread does not wake at all: no wake-up over more than a
// second, at real time and at the 1-second period, and one wake-up for one arrival.
TEST_F(RealTimeRun, DoesNotWakeWhileNothingArrives)
{
    for (const int period : {fa::kRealTimePeriod, 1000}) {
        SCOPED_TRACE(period);
        const std::uint64_t before = changes.getCycleCount();
        changes.setPeriod(period);
        ASSERT_TRUE(eventually([&] { return changes.getCycleCount() > before; })) << "the new period ran no cycle";
        const std::uint64_t wakes = changes.getWakeCount();
        std::this_thread::sleep_for(1200ms);
        EXPECT_EQ(changes.getWakeCount(), wakes) << "the cycle thread woke with nothing arriving";

        append("/w" + std::to_string(period));
        ASSERT_TRUE(eventually([&] { return changes.getCycleCount() > before + 1; })) << "the arrival ran no cycle";
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(changes.getWakeCount(), wakes + 1) << "one arrival, one wake-up";
    }
}

TEST_F(RealTimeRun, ABurstIsTakenAFrameAtATime)
{
    const std::uint64_t before = changes.getCycleCount();
    // 200 arrivals over at least 200 ms: a cycle per arrival would be 200 cycles.
    constexpr int kSteps = 200;
    constexpr int kPerStep = 50;
    const auto took = appendInSteps("/b/", kSteps, kPerStep, 1ms);
    ASSERT_TRUE(eventually([&] { return counter.counts().logged == kSteps * kPerStep; }));
    const std::uint64_t cycles = changes.getCycleCount() - before;
    // Cycles start 16 ms apart at least, and one more takes what came after the last of them.
    const auto most = static_cast<std::uint64_t>(took / fa::RefreshSchedule::kRealTimeSpacing) + 2;
    EXPECT_GE(cycles, 1u);
    EXPECT_LE(cycles, most) << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                            << " ms";
}

// Records faster than the flood rate (here 5,000 a second, the log keeping 99) are taken in a
// second apart: the pending queue drops what the log could not keep before it becomes a row, and
// the newest records are shown when the flood has passed.
TEST_F(RealTimeRun, AFloodIsTakenInASecondApartAndMakesNoRowsTheLogCannotKeep)
{
    constexpr int kLimit = 100;
    std::uint64_t before = changes.getCycleCount();
    log.setLimit(kLimit);
    changes.requestCycle();
    ASSERT_TRUE(eventually([&] { return changes.getCycleCount() > before; })) << "the new limit ran no cycle";
    before = changes.getCycleCount();

    // 30,000 records over 300 ms at least: 100,000 a second, 1,600 a frame at most.
    constexpr int kSteps = 60;
    constexpr int kPerStep = 500;
    const auto took = appendInSteps("/f/", kSteps, kPerStep, 5ms);
    ASSERT_TRUE(eventually([&] { return changes.getBatchCounts().arrived() == kSteps * kPerStep; }));
    changes.stop();
    ASSERT_FALSE(list.calls.empty());

    const std::uint64_t cycles = changes.getCycleCount() - before;
    // The first arrival's cycle, one a second while the flood lasts, one for its tail, the last.
    const auto most = static_cast<std::uint64_t>(took / 1s) + 4;
    EXPECT_LE(cycles, most) << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                            << " ms: a frame at a time would be about "
                            << took / fa::RefreshSchedule::kRealTimeSpacing;
    EXPECT_LE(list.rowsMade, static_cast<int>(kLimit * (cycles + 1))) << "rows made for records the log cannot keep";
    EXPECT_GT(changes.getBatchCounts().dropped, 0u);
    // The newest record was made a row.
    const std::string newest = "/f/" + std::to_string(kSteps - 1) + "-" + std::to_string(kPerStep - 1);
    EXPECT_NE(std::find(list.calls.begin(), list.calls.end(), "make " + newest), list.calls.end());
}

TEST_F(RealTimeRun, ALowerLimitTrimsWithoutAnArrival)
{
    append("/c1");
    append("/c2");
    append("/c3");
    ASSERT_TRUE(eventually([&] { return counter.counts().logged == 3; }));
    const std::uint64_t cycles = changes.getCycleCount();
    log.setLimit(2);
    changes.requestCycle();
    ASSERT_TRUE(eventually([&] { return changes.getCycleCount() > cycles; })) << "the new limit waits for a change";
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(changes.getCycleCount(), cycles + 1);
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/c3"}));
}

}  // namespace
