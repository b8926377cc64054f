#include "ChangeLogTestSupport.h"
#include "ViewTesting.h"
#include "changelog/ChangeFilters.h"
#include "changelog/PendingChanges.h"
#include "changelog/RefreshSchedule.h"
#include "view/IStatusLine.h"
#include "view/RefreshTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace changelog_test;
using namespace std::chrono_literals;
using K = fa::ChangeKind;

// Counts the status line's refreshes (at periods other than real time, one per cycle).
class CountingStatus final : public fa::IStatusLine {
public:
    void refreshStatus() override
    {
        std::lock_guard hold(m_lock);
        ++m_cycles;
        m_changed.notify_all();
    }
    bool isIconizedToTray() const override { return false; }

    int cycles() const
    {
        std::lock_guard hold(m_lock);
        return m_cycles;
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
};

// The task on a thread of its own with a period of five minutes: any cycle after the first two
// (the first, and the one the new period asks for) comes from a request, never from the period.
class RefreshTaskRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        task.setPeriod(300000);
        thread = std::thread([this] { task.run(); });
        ASSERT_TRUE(status.waitPast(1));
    }
    void TearDown() override { stop(); }
    void stop()
    {
        if (!thread.joinable())
            return;
        task.requestStop();
        thread.join();
    }
    void queue(const std::string& path)
    {
        view_test::queueRecord(pending, recordOf(K::Created, path));
    }

    fa::PendingChanges pending;
    fa::ChangeFilters filters{{"/"}};
    FakeList list;
    CountingStatus status;
    fa::RefreshTask task{pending, filters, list, status};
    std::thread thread;
};

TEST_F(RefreshTaskRun, ClearEndsTheWaitAndTakesWhatWasPendingToo)
{
    queue("/a");
    queue("/b");
    task.requestClear();
    ASSERT_TRUE(status.waitPast(2)) << "the clear did not end a wait of five minutes";
    EXPECT_TRUE(list.listedPaths().empty());
    EXPECT_EQ(list.rowsMade, 2);
    EXPECT_EQ(list.rowsGivenBack, 2);
    EXPECT_EQ(task.getCounts().logged, 2u);
}

TEST_F(RefreshTaskRun, ANewPeriodAndAFilterChangeEndTheWait)
{
    queue("/a");
    task.setPeriod(300000);
    ASSERT_TRUE(status.waitPast(2));
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/a"}));

    filters.setKindFlags({false, true, true, true}, nullptr);
    task.wake();
    ASSERT_TRUE(status.waitPast(3));
    EXPECT_TRUE(list.listedPaths().empty()) << "the created record is hidden";
}

TEST_F(RefreshTaskRun, AStopEndsTheTaskAndItsLogGivesEveryRecordBack)
{
    queue("/a");
    task.wake();
    ASSERT_TRUE(status.waitPast(2));
    ASSERT_EQ(list.rowsMade, 1);
    const auto before = std::chrono::steady_clock::now();
    stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 60s) << "the stop waited out the period";
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(list.rowsGivenBack, 1);
}

TEST_F(RefreshTaskRun, ALowerLimitTrimsAtTheNextCycle)
{
    for (int i = 0; i < 10; ++i)
        queue("/f" + std::to_string(i));
    task.wake();
    ASSERT_TRUE(status.waitPast(2));
    EXPECT_EQ(list.listedPaths().size(), 10u);
    task.setLimit(4);
    task.wake();
    ASSERT_TRUE(status.waitPast(3));
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/f7", "/f8", "/f9"}));
}

// Polls (1 ms steps) until the condition holds; false after 10 s, far beyond any wait here.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// At real time: the cycles come from the pending queue's arrival signal, counted by the task.
class RealTimeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        task.setPeriod(fa::kRealTimePeriod);
        task.setLimit(100000);
        thread = std::thread([this] { task.run(); });
        // The first cycle, and the one the new period asked for.
        ASSERT_TRUE(eventually([&] { return task.getCycleCount() >= 2; }));
    }
    void TearDown() override { stop(); }
    void stop()
    {
        if (!thread.joinable())
            return;
        task.requestStop();
        thread.join();
    }
    // As the access handlers queue a record: through append, which gives the arrival signal.
    void append(const std::string& path)
    {
        pending.append(1, [&](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(K::Created, path)); });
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

    fa::PendingChanges pending;
    fa::ChangeFilters filters{{"/"}};
    FakeList list;
    CountingStatus status;
    fa::RefreshTask task{pending, filters, list, status};
    std::thread thread;
};

TEST_F(RealTimeRun, SleepsWhileNothingArrivesAndRunsOneCycleForAnArrival)
{
    const std::uint64_t cycles = task.getCycleCount();
    const int refreshes = status.cycles();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(task.getCycleCount(), cycles) << "cycles ran with nothing arriving";
    EXPECT_LE(status.cycles() - refreshes, 1) << "the status line refreshes once a second at most";

    append("/a");
    ASSERT_TRUE(eventually([&] { return task.getCounts().logged == 1; })) << "the arrival ran no cycle";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(task.getCycleCount(), cycles + 1) << "one record, one cycle";
    // No cycle runs now (the count said so), so the list can be read.
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/a"}));
}

// With nothing arriving the task does not wake at all, not even for the status line, whose own
// timer refreshes it a second apart: no wake-up over more than a second, at real time and at the
// 1-second period, and one wake-up for one arrival.
TEST_F(RealTimeRun, DoesNotWakeWhileNothingArrives)
{
    for (const int period : {fa::kRealTimePeriod, 1000}) {
        SCOPED_TRACE(period);
        const std::uint64_t before = task.getCycleCount();
        task.setPeriod(period);
        ASSERT_TRUE(eventually([&] { return task.getCycleCount() > before; })) << "the new period ran no cycle";
        const std::uint64_t wakes = task.getWakeCount();
        const int refreshes = status.cycles();
        std::this_thread::sleep_for(1200ms);
        EXPECT_EQ(task.getWakeCount(), wakes) << "the task woke with nothing arriving";
        EXPECT_EQ(status.cycles(), refreshes) << "the task refreshed the status line with nothing arriving";

        append("/w" + std::to_string(period));
        ASSERT_TRUE(eventually([&] { return task.getCycleCount() > before + 1; })) << "the arrival ran no cycle";
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(task.getWakeCount(), wakes + 1) << "one arrival, one wake-up";
    }
}

TEST_F(RealTimeRun, ABurstIsTakenAFrameAtATime)
{
    const std::uint64_t before = task.getCycleCount();
    // 200 arrivals over at least 200 ms: a cycle per arrival would be 200 cycles.
    constexpr int kSteps = 200;
    constexpr int kPerStep = 50;
    const auto took = appendInSteps("/b/", kSteps, kPerStep, 1ms);
    ASSERT_TRUE(eventually([&] { return task.getCounts().logged == kSteps * kPerStep; }));
    const std::uint64_t cycles = task.getCycleCount() - before;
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
    std::uint64_t before = task.getCycleCount();
    task.setLimit(kLimit);
    ASSERT_TRUE(eventually([&] { return task.getCycleCount() > before; })) << "the new limit ran no cycle";
    before = task.getCycleCount();

    // 30,000 records over 300 ms at least: 100,000 a second, 1,600 a frame at most.
    constexpr int kSteps = 60;
    constexpr int kPerStep = 500;
    const auto took = appendInSteps("/f/", kSteps, kPerStep, 5ms);
    ASSERT_TRUE(eventually([&] { return task.getCounts().arrived() == kSteps * kPerStep; }));
    // No cycle runs now (every record was taken), so the list can be read.
    const std::vector<std::string> listed = list.listedPaths();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back(), "/f/" + std::to_string(kSteps - 1) + "-" + std::to_string(kPerStep - 1));
    stop();

    const std::uint64_t cycles = task.getCycleCount() - before;
    // The first arrival's cycle, one a second while the flood lasts, one for its tail.
    const auto most = static_cast<std::uint64_t>(took / 1s) + 3;
    EXPECT_LE(cycles, most) << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                            << " ms: a frame at a time would be about "
                            << took / fa::RefreshSchedule::kRealTimeSpacing;
    EXPECT_LE(list.rowsMade, static_cast<int>(kLimit * (cycles + 1))) << "rows made for records the log cannot keep";
    EXPECT_GT(task.getCounts().batches.dropped, 0u);
}

TEST_F(RealTimeRun, ALowerLimitTrimsWithoutAnArrival)
{
    append("/c1");
    append("/c2");
    append("/c3");
    ASSERT_TRUE(eventually([&] { return task.getCounts().logged == 3; }));
    const std::uint64_t cycles = task.getCycleCount();
    task.setLimit(2);
    ASSERT_TRUE(eventually([&] { return task.getCycleCount() > cycles; })) << "the new limit waits for a change";
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(task.getCycleCount(), cycles + 1);
    EXPECT_EQ(list.listedPaths(), (std::vector<std::string>{"/c3"}));
}

}  // namespace
