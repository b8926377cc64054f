/*
 * Drives the worker Thread through its run modes (once, a count, forever, paced, at a rate),
 * mostly with RecordingTask. RecordingTask stamps each run's start and end under one mutex, and
 * block() can hold a run inside run() until release(). Each test gets to a known state with
 * waitRunning(), waitIdle() or a sleep, then checks run counts and the gaps between stamps. Timing
 * bounds leave about 10 ms of slack below each requested interval. The pool tests take Threads
 * with s::thread::take and give them back with recycle().
 */
#include "foundation/ClassPool.h"
#include "foundation/Thread.h"
#include "foundation/ThreadControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using s::thread::ITask;
using s::thread::win::Thread;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whole milliseconds on the steady clock, truncated toward zero by duration_cast.
long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

// Records when each run started and ended; optionally takes a while or blocks until released.
// Each run takes the next time of its plan; the last one repeats.
class RecordingTask final : public ITask {
public:
    // A one-entry plan: every run sleeps workMs.
    explicit RecordingTask(int workMs = 0) : m_plan{workMs} {}
    explicit RecordingTask(std::vector<int> plan) : m_plan(std::move(plan)) {}

    void run() override
    {
        int workMs = 0;
        {
            std::lock_guard lock(m_lock);
            // The count of starts so far picks the plan entry, clamped to the last one. With {300,
            // 0}, run 0 sleeps 300 ms and runs 1, 2 and 3 sleep 0. The plan must hold at least one
            // entry, since size() - 1 is unsigned.
            workMs = m_plan[std::min(m_starts.size(), m_plan.size() - 1)];
            // The start is stamped and m_running set before any sleep, so waitRunning() returns
            // once a run has begun, even one that is blocked.
            m_starts.push_back(Clock::now());
            m_running = true;
            m_changed.notify_all();
        }
        if (workMs > 0)
            std::this_thread::sleep_for(milliseconds(workMs));
        std::unique_lock lock(m_lock);
        // After the planned sleep, a blocked task waits here, so the Thread stays busy until
        // release().
        m_changed.wait(lock, [this] { return !m_blocked; });
        // Ends are stamped only after the wait, so runs() counts finished runs and never one still
        // held.
        m_ends.push_back(Clock::now());
        m_running = false;
        m_changed.notify_all();
    }

    void block()
    {
        std::lock_guard lock(m_lock);
        // No notify is needed: setting the flag only makes later runs wait.
        m_blocked = true;
    }
    void release()
    {
        std::lock_guard lock(m_lock);
        m_blocked = false;
        // Wakes any run held at the end of run().
        m_changed.notify_all();
    }
    void waitRunning()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_running; });
    }
    int runs()
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_ends.size());
    }
    // Returns a copy taken under the lock, so the caller can index it while the worker keeps
    // appending.
    std::vector<Clock::time_point> starts()
    {
        std::lock_guard lock(m_lock);
        return m_starts;
    }
    std::vector<Clock::time_point> ends()
    {
        std::lock_guard lock(m_lock);
        return m_ends;
    }

private:
    std::vector<int> m_plan;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_starts;
    std::vector<Clock::time_point> m_ends;
    bool m_running = false;
    bool m_blocked = false;
};

long long gapMs(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<milliseconds>(to - from).count();
}

TEST(ThreadTest, FreshThreadIsIdleAndHasAnId)
{
    Thread thread;
    EXPECT_TRUE(thread.hasWorker());
    EXPECT_TRUE(thread.isIdle());
    EXPECT_NE(thread.getThreadId(), 0u);
    EXPECT_STREQ(thread.getClassName(), "s_thread_win_Thread");
}

TEST(ThreadTest, RunTimesRunsExactlyThatOftenThenGoesIdle)
{
    Thread thread;
    RecordingTask task;
    // Blocking first keeps run 1 of 3 inside run(), so the Thread cannot be idle yet when checked.
    task.block();
    thread.runTimes(&task, 3);
    EXPECT_FALSE(thread.isIdle());
    task.release();
    thread.waitIdle();
    EXPECT_TRUE(thread.isIdle());
    EXPECT_EQ(task.runs(), 3);

    // The same Thread accepts a new operation once a repetition is over.
    thread.runOnce(&task);
    thread.waitIdle();
    EXPECT_EQ(task.runs(), 4);
}

TEST(ThreadTest, PacedRunsPauseAfterEveryRunButTheLast)
{
    Thread thread;
    RecordingTask task;
    const auto start = Clock::now();
    thread.runTimesPaced(&task, 2, 300);
    thread.waitIdle();
    const auto done = Clock::now();
    ASSERT_EQ(task.runs(), 2);
    const auto starts = task.starts();
    const auto ends = task.ends();
    // A 300 ms pace puts the second start at least 290 ms after the first end.
    EXPECT_GE(gapMs(ends[0], starts[1]), 290);
    // No pause after the second run: idle comes right after it.
    EXPECT_LT(gapMs(ends[1], done), 250);
    // The whole call spans at least the one pause.
    EXPECT_GE(gapMs(start, done), 290);
}

TEST(ThreadTest, AtRateStartsRunsOnePeriodApartWithoutCatchingUp)
{
    Thread thread;
    RecordingTask quick(60);
    thread.runTimesAtRate(&quick, 3, 250);
    thread.waitIdle();
    auto starts = quick.starts();
    ASSERT_EQ(starts.size(), 3u);
    for (int i = 1; i < 3; ++i) {
        // Each gap is one 250 ms period, 10 ms slack below, and well under two periods above.
        EXPECT_GE(gapMs(starts[i - 1], starts[i]), 240);
        EXPECT_LT(gapMs(starts[i - 1], starts[i]), 450);
    }

    // A run longer than the period is followed at once by the next; the runs after it keep one
    // period between their starts again instead of catching up on the periods missed.
    RecordingTask late({300, 0});
    // The first run takes 300 ms, three times the 100 ms period.
    thread.runTimesAtRate(&late, 4, 100);
    thread.waitIdle();
    const auto lateStarts = late.starts();
    const auto lateEnds = late.ends();
    ASSERT_EQ(lateStarts.size(), 4u);
    // The late run is followed at once, within 80 ms of its end.
    EXPECT_LT(gapMs(lateEnds[0], lateStarts[1]), 80);
    for (int i = 2; i < 4; ++i)
        EXPECT_GE(gapMs(lateStarts[i - 1], lateStarts[i]), 90) << i;
}

TEST(ThreadTest, ForeverAtRateKeepsItsPeriodUntilStopped)
{
    Thread thread;
    RecordingTask task(30);
    const auto begin = Clock::now();
    thread.runForeverAtRate(&task, 150);
    std::this_thread::sleep_for(milliseconds(700));
    thread.stopAndWait();
    const long long elapsed = msSince(begin);
    const auto starts = task.starts();
    ASSERT_GE(starts.size(), 3u);
    // At most one start per period of the time it ran, and none after the stop.
    EXPECT_LE(static_cast<long long>(starts.size()), elapsed / 150 + 1);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(gapMs(starts[i - 1], starts[i]), 140);
    // Nothing starts in the 200 ms after stopAndWait() returns.
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(task.starts().size(), starts.size());
}

TEST(ThreadTest, StopRepeatingLetsTheCurrentRunFinishAndStartsNoOther)
{
    Thread thread;
    RecordingTask task;
    task.block();
    thread.runForever(&task);
    task.waitRunning();
    // waitRunning() ensures the stop lands mid-run, so the Thread stays busy until the held run
    // ends.
    thread.stopRepeating();
    EXPECT_FALSE(thread.isIdle());
    task.release();
    thread.waitIdle();
    EXPECT_EQ(task.runs(), 1);
    // The 50 ms sleep checks that no second run starts after going idle.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(task.runs(), 1);
}

TEST(ThreadTest, RunOperationWhileBusyReplacesTheRestOfTheRepetition)
{
    Thread thread;
    RecordingTask first;
    RecordingTask second;
    first.block();
    thread.runTimes(&first, 5);
    first.waitRunning();
    // Given while run 1 of 5 is held in run().
    thread.runTimes(&second, 2);
    EXPECT_EQ(second.runs(), 0);  // the running task finishes first
    first.release();
    thread.waitIdle();
    // The four remaining runs of first are dropped, and second starts only after first's run
    // ended.
    EXPECT_EQ(first.runs(), 1);
    EXPECT_EQ(second.runs(), 2);
    EXPECT_LE(first.ends()[0], second.starts()[0]);
}

TEST(ThreadTest, RunOperationCutsAPaceInProgressShort)
{
    Thread thread;
    RecordingTask slowPaced;
    RecordingTask next;
    thread.runForeverPaced(&slowPaced, 60000);
    // Waits until the first run has ended, so the Thread is inside its 60 s pause.
    while (slowPaced.runs() == 0)
        std::this_thread::sleep_for(milliseconds(5));
    const auto start = Clock::now();
    thread.runOnce(&next);
    thread.waitIdle();
    EXPECT_EQ(next.runs(), 1);
    // Well under the 60 s pace, so runOnce ended the pause early.
    EXPECT_LT(msSince(start), 5000);
}

TEST(ThreadTest, PoolResetOfABusyThreadWaitsForTheRunToEnd)
{
    auto* thread = s::thread::take<Thread>();
    RecordingTask task;
    task.block();
    thread->runForever(&task);
    task.waitRunning();
    std::atomic<bool> recycled{false};
    // recycle() blocks until the held run ends, so it is called from another thread while this one
    // stays free to release the task.
    std::thread giver([&] {
        thread->recycle();
        recycled = true;
    });
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_FALSE(recycled);
    task.release();
    giver.join();
    EXPECT_TRUE(recycled);
    // Recycling stopped runForever after its one run.
    EXPECT_EQ(task.runs(), 1);

    // The recycled thread comes back parked and idle, and runs again for its next user.
    auto* again = s::thread::take<Thread>();
    // With no other taker, the pool hands back the same instance.
    EXPECT_EQ(again, thread);
    EXPECT_TRUE(again->isIdle());
    RecordingTask later;
    again->runOnce(&later);
    again->waitIdle();
    EXPECT_EQ(later.runs(), 1);
    again->recycle();
}

TEST(ThreadTest, StartDelayIsClearedByARunButDelaysALaterPass)
{
    Thread thread;
    RecordingTask task;
    thread.setStartDelay(400);
    auto start = Clock::now();
    thread.runOnce(&task);
    thread.waitIdle();
    // The 400 ms delay set before runOnce did not hold that run.
    EXPECT_LT(msSince(start), 300);

    // Set while the first of two runs is going on: the second waits for it.
    task.block();
    thread.runTimes(&task, 2);
    task.waitRunning();
    // Set while the first of two runs is held. The earlier runOnce made stamp 0, so this pass made
    // stamps 1 and 2, and the delay lies between ends[1] and starts[2].
    thread.setStartDelay(250);
    task.release();
    thread.waitIdle();
    const auto starts = task.starts();
    const auto ends = task.ends();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(gapMs(ends[1], starts[2]), 240);
}

TEST(ThreadTest, SuspendHoldsTheWorkerUntilResume)
{
    Thread thread;
    RecordingTask task;
    task.block();
    thread.runTimes(&task, 2);
    task.waitRunning();
    thread.suspend();
    task.release();
    std::this_thread::sleep_for(milliseconds(100));
    // The held run finished on release, but the suspended worker starts no second run within 100
    // ms.
    EXPECT_EQ(task.runs(), 1);
    thread.resume();
    thread.waitIdle();
    EXPECT_EQ(task.runs(), 2);
}

TEST(ThreadTest, WaitIdleOrRestartReplacesAStuckWorker)
{
    Thread thread;
    auto stuck = std::make_shared<RecordingTask>();
    stuck->block();
    thread.runOnce(stuck.get());
    stuck->waitRunning();
    const unsigned oldId = thread.getThreadId();
    // Set before the restart, so the later check shows the new worker keeps it.
    thread.setPriority(Thread::kPriorityBelowNormal);

    // Not idle within 100 ms: returns false and puts a fresh worker in place, with a new thread
    // id.
    EXPECT_FALSE(thread.waitIdleOrRestart(100));
    EXPECT_TRUE(thread.isIdle());
    EXPECT_NE(thread.getThreadId(), oldId);
    EXPECT_EQ(thread.getPriority(), Thread::kPriorityBelowNormal);

    RecordingTask next;
    thread.runOnce(&next);
    thread.waitIdle();
    EXPECT_EQ(next.runs(), 1);

    // The abandoned worker finishes its task later and ends without touching the Thread.
    stuck->release();
    while (stuck->runs() == 0)
        std::this_thread::sleep_for(milliseconds(5));
    // With the old worker gone and the new one idle, the call now succeeds.
    EXPECT_TRUE(thread.waitIdleOrRestart(100));
}

TEST(ThreadTest, AnAbandonedWorkerOutlivesItsThreadWithoutTouchingIt)
{
    auto stuck = std::make_shared<RecordingTask>();
    stuck->block();
    {
        Thread thread;
        thread.runOnce(stuck.get());
        stuck->waitRunning();
        // The Thread is destroyed at the next brace while its abandoned worker is still held in
        // run().
        EXPECT_FALSE(thread.waitIdleOrRestart(50));
    }
    // The Thread is gone while its old worker is still in the task. When the task returns, the
    // worker must end on its own state alone (the sanitizers see any touch of the freed Thread).
    stuck->release();
    while (stuck->ends().empty())
        std::this_thread::sleep_for(milliseconds(5));
    // The extra 50 ms lets the old worker leave run() and end after its end stamp.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(stuck->runs(), 1);
}

TEST(ThreadTest, ExitAndJoinWaitsForTheRunningTaskThenEndsTheWorker)
{
    Thread thread;
    RecordingTask task;
    task.block();
    thread.runOnce(&task);
    task.waitRunning();
    std::atomic<bool> joined{false};
    // exitAndJoin() blocks until the held run ends, so it runs on another thread.
    std::thread owner([&] {
        thread.exitAndJoin();
        joined = true;
    });
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_FALSE(joined);
    task.release();
    owner.join();
    EXPECT_EQ(task.runs(), 1);

    // Operations on an ended worker return instead of waiting for ever, and run nothing.
    thread.runOnce(&task);
    thread.waitIdle();
    thread.stopAndWait();
    EXPECT_EQ(task.runs(), 1);
}

TEST(ThreadTest, RoutineRunsWhenTheThreadIsUsedAsATask)
{
    // Static, so the captureless lambda can use them. They are reset because statics keep their
    // values between runs of the test.
    static std::atomic<int> calls;
    static ITask* seen;
    calls = 0;
    seen = nullptr;
    Thread runner;
    Thread asTask;
    asTask.setRoutine([](ITask* self) {
        seen = self;
        ++calls;
    });
    // A Thread is itself an ITask here. Each of runner's two runs of asTask calls the routine with
    // asTask as its argument.
    runner.runTimes(&asTask, 2);
    runner.waitIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, static_cast<ITask*>(&asTask));
}

TEST(ThreadTest, PriorityIsRememberedAndMapsToNiceness)
{
    Thread thread;
    thread.setPriority(Thread::kPriorityBelowNormal);
    EXPECT_EQ(thread.getPriority(), Thread::kPriorityBelowNormal);
    // Lowering priority needs no privilege, so the worker really runs that much nicer.
    const int expected = std::min(s::platform::processNiceness() + 5, 19);
    EXPECT_EQ(s::platform::threadNiceness(thread.getThreadId()), expected);
    struct Case {
        int priority;
        int niceness;
    };
    // Each step of priority is 5 of niceness in the opposite direction. Values beyond the steps
    // shown end at 19 and -20.
    for (Case c : {Case{-15, 19}, Case{-2, 10}, Case{-1, 5}, Case{0, 0}, Case{1, -5}, Case{2, -10}, Case{15, -20}})
        EXPECT_EQ(Thread::nicenessOffset(c.priority), c.niceness) << c.priority;
}

TEST(ThreadTest, ManyThreadsTakenAndRecycledConcurrently)
{
    // Atomic, because many workers run it at once.
    struct Counter final : ITask {
        std::atomic<int> runs{0};
        void run() override { ++runs; }
    } counter;
    std::vector<std::thread> users;
    for (int u = 0; u < 4; ++u) {
        users.emplace_back([&counter] {
            for (int round = 0; round < 50; ++round) {
                std::vector<Thread*> threads;
                for (int i = 0; i < 4; ++i) {
                    threads.push_back(s::thread::take<Thread>());
                    threads.back()->runTimes(&counter, 2);
                }
                for (Thread* thread : threads) {
                    thread->waitIdle();
                    thread->recycle();
                }
            }
        });
    }
    for (auto& user : users)
        user.join();
    // 4 users × 50 rounds × 4 threads × 2 runs = 1600.
    EXPECT_EQ(counter.runs, 4 * 50 * 4 * 2);
    // At most 4 × 4 = 16 Threads are out at once; the pool may keep that many, plus 2 of slack.
    EXPECT_LE(s::thread::poolOf<Thread>().getKeptCount(), 16u + 2u);
}

}  // namespace
