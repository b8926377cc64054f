#include "ChangeLogTestSupport.h"
#include "ViewTesting.h"
#include "changelog/ChangeFilters.h"
#include "changelog/PendingChanges.h"
#include "view/IStatusLine.h"
#include "view/RefreshTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace changelog_test;
using namespace std::chrono_literals;
using K = fa::ChangeKind;

// Counts the cycles (each refreshes the status line once).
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

}  // namespace
