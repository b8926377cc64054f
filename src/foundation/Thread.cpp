/*
 * Runs tasks on one worker thread that stays alive between jobs and takes new orders through a
 * shared control block. Owner calls change the block under its lock and wake the worker. These
 * calls are give and its run variants, stopRepeating, requestExit, suspend and resume. Once per
 * pass, workerMain reads the orders, runs the task with the lock released, paces the next run, and
 * parks itself when idle or held. Owners wait on the second condition variable for start, idle or
 * exit. When no operating-system thread can be made, the block is null and every call returns at
 * once.
 */
#include "foundation/Thread.h"

#include "foundation/ClassPool.h"
#include "foundation/ThreadControl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace s::thread::win {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How the worker spaces runs: not at all, interval counted from the end of a run, or interval
// counted from its start. So with kFixedPeriod at 100 ms, a run of 30 ms starts again 70 ms after
// it ends.
enum Pacing { kNoPause = 0, kPauseAfterRun = 1, kFixedPeriod = 2 };

}  // namespace

// Everything the worker reads or writes. Written under the lock; the single flags that owners
// may read without it are atomics.
struct Thread::Control {
    std::mutex lock;
    std::condition_variable workerWake;  // the worker waits here: held, pauses, start delays
    std::condition_variable ownerWake;   // owners wait here: idle, exited, started

    int startDelay = 0;
    ITask* task = nullptr;
    int runsLeft = 0;  // -1 = without end
    int pacing = kNoPause;
    int interval = 0;
    std::atomic<bool> idle{true};
    std::atomic<bool> exited{false};
    bool exitRequested = false;
    bool abandoned = false;
    // A held worker waits at the end of its pass until resumed. The worker starts held, as a
    // thread created suspended, and holds itself whenever it goes idle; the hold is a flag, not
    // a count, so a resume that comes before the worker reaches its wait is never lost.
    bool held = true;
    // Bumped by every change of the worker's orders, so that a pause in progress is cut short.
    unsigned generation = 0;
    // Set by the worker before it announces started; setPriority uses it to name the thread to the
    // system.
    unsigned threadId = 0;
    bool started = false;

    bool stopping() const { return exitRequested || abandoned; }
};

namespace {

// The worker holds its own reference to the block, so the block outlives an owner that detaches
// this worker and makes a new one.
void workerMain(std::shared_ptr<Thread::Control> control)
{
    Thread::Control& c = *control;
    std::unique_lock lock(c.lock);
    c.threadId = platform::currentThreadId();
    c.started = true;
    c.ownerWake.notify_all();

    // Starts held: nothing runs until an owner resumes, even after the started notice.
    c.workerWake.wait(lock, [&c] { return !c.held || c.stopping(); });
    while (!c.stopping()) {
        // A start delay is used once, and only an exit cuts it short; new orders do not.
        if (c.startDelay != 0) {
            const int delay = c.startDelay;
            c.startDelay = 0;
            c.workerWake.wait_for(lock, milliseconds(delay), [&c] { return c.stopping(); });
        } else if (c.runsLeft == 0) {
            c.idle = true;
            c.ownerWake.notify_all();
        } else {
            // -1 counts forever and is never decremented. The orders are copied so that owners may
            // change them while the task runs without the lock.
            if (c.runsLeft != -1)
                --c.runsLeft;
            const int runsLeft = c.runsLeft;
            const int pacing = c.pacing;
            const int interval = c.interval;
            ITask* task = c.task;
            const unsigned generation = c.generation;
            lock.unlock();

            const Clock::time_point start = Clock::now();
            if (task != nullptr)
                task->run();

            lock.lock();
            // There is no pause after the last counted run, so idle comes at once. Example at
            // kPauseAfterRun with interval 50: a 20 ms run ends, and the next starts 50 ms later.
            // New orders or stopRepeating bump generation and end the wait early.
            if (pacing != kNoPause && runsLeft != 0) {
                const Clock::time_point until = (pacing == kPauseAfterRun ? Clock::now() : start) + milliseconds(interval);
                c.workerWake.wait_until(lock, until, [&c, generation] { return c.generation != generation || c.stopping(); });
            }
        }
        // Only an idle worker holds itself; a busy one waits here only when suspend has set held,
        // until resume.
        if (c.idle)
            c.held = true;
        c.workerWake.wait(lock, [&c] { return !c.held || c.stopping(); });
    }
    // After exited is set under the lock, setPriority no longer names this thread.
    c.exited = true;
    c.ownerWake.notify_all();
}

}  // namespace

Thread::Thread()
{
    createWorker();
}

Thread::~Thread()
{
    if (m_control != nullptr)
        exitAndJoin();
}

void Thread::createWorker()
{
    m_priority = kPriorityNormal;
    // A fresh block each time, so a detached worker keeps its old one.
    m_control = std::make_shared<Control>();
    try {
        m_worker = std::thread(workerMain, m_control);
    } catch (const std::system_error&) {
        // No operating-system thread: every operation on this object does nothing.
        m_control.reset();
        return;
    }
    {
        std::unique_lock lock(m_control->lock);
        // Waits until the worker has recorded its id, which setPriority needs just below.
        m_control->ownerWake.wait(lock, [this] { return m_control->started; });
    }
    setPriority(kPriorityNormal);
}

unsigned Thread::getThreadId() const
{
    if (m_control == nullptr)
        return 0;
    std::lock_guard lock(m_control->lock);
    // 0 when there is no worker.
    return m_control->threadId;
}

void Thread::give(ITask* task, int runs, int pacing, int intervalMs)
{
    if (m_control == nullptr)
        return;
    {
        std::lock_guard lock(m_control->lock);
        Control& c = *m_control;
        // Replacing orders drops a pending start delay, so a delay set before give is lost.
        // Bumping generation ends a pause left from the old orders.
        c.startDelay = 0;
        c.task = task;
        c.runsLeft = runs;
        c.pacing = pacing;
        c.interval = std::max(intervalMs, 0);
        c.idle = false;
        ++c.generation;
    }
    // Called after the lock is released, since resume takes the same lock.
    resume();
}

void Thread::runOnce(ITask* task)
{
    give(task, 1, kNoPause, 0);
}

void Thread::runTimes(ITask* task, int count)
{
    // Negative counts become 0, so the worker has nothing to run and goes idle; only the forever
    // variants pass -1.
    give(task, std::max(count, 0), kNoPause, 0);
}

void Thread::runTimesPaced(ITask* task, int count, int intervalMs)
{
    give(task, std::max(count, 0), kPauseAfterRun, intervalMs);
}

void Thread::runTimesAtRate(ITask* task, int count, int periodMs)
{
    give(task, std::max(count, 0), kFixedPeriod, periodMs);
}

void Thread::runForever(ITask* task)
{
    give(task, -1, kNoPause, 0);
}

void Thread::runForeverPaced(ITask* task, int intervalMs)
{
    give(task, -1, kPauseAfterRun, intervalMs);
}

void Thread::runForeverAtRate(ITask* task, int periodMs)
{
    give(task, -1, kFixedPeriod, periodMs);
}

bool Thread::isIdle() const
{
    // Read without the lock; also true when there is no worker.
    return m_control == nullptr || m_control->idle.load();
}

void Thread::waitIdle()
{
    if (m_control == nullptr)
        return;
    std::unique_lock lock(m_control->lock);
    // Also returns once the worker has exited, so a waiter is not stranded after an exit request.
    m_control->ownerWake.wait(lock, [this] { return m_control->idle || m_control->exited; });
}

bool Thread::waitIdleOrRestart(int timeoutMs)
{
    if (m_control == nullptr)
        return true;
    {
        std::unique_lock lock(m_control->lock);
        Control& c = *m_control;
        // Example: timeoutMs 200 with a task still running after 200 ms. The old worker is told to
        // stop, detached and replaced, and false reports that this happened.
        if (c.ownerWake.wait_for(lock, milliseconds(std::max(timeoutMs, 0)), [&c] { return c.idle || c.exited; }))
            return true;
        // abandoned makes the old worker leave its loop after its current run or wait; it only
        // ever touches its old block.
        c.abandoned = true;
        c.workerWake.notify_all();
    }
    m_worker.detach();
    // createWorker resets m_priority to normal, so the old priority is saved first and applied to
    // the new worker.
    const int priority = m_priority;
    createWorker();
    setPriority(priority);
    return false;
}

void Thread::stopRepeating()
{
    if (m_control == nullptr)
        return;
    {
        std::lock_guard lock(m_control->lock);
        // Ends the repetition after the current run. The generation bump cuts a pause short, and
        // resume lets a held worker go round to its idle step.
        m_control->runsLeft = 0;
        ++m_control->generation;
    }
    resume();
}

void Thread::stopAndWait()
{
    stopRepeating();
    waitIdle();
}

void Thread::join()
{
    if (m_control == nullptr)
        return;
    // A held worker must be let go to reach its exit test. The wait ends only when the worker
    // leaves its loop, which takes requestExit or an abandon.
    resume();
    {
        std::unique_lock lock(m_control->lock);
        m_control->ownerWake.wait(lock, [this] { return m_control->exited.load(); });
    }
    if (m_worker.joinable())
        m_worker.join();
}

void Thread::requestExit()
{
    if (m_control == nullptr)
        return;
    {
        std::lock_guard lock(m_control->lock);
        m_control->exitRequested = true;
        m_control->workerWake.notify_all();
    }
    resume();
}

void Thread::exitAndJoin()
{
    requestExit();
    join();
}

void Thread::setStartDelay(int ms)
{
    if (m_control == nullptr)
        return;
    std::lock_guard lock(m_control->lock);
    m_control->startDelay = std::max(ms, 0);
}

void Thread::resume()
{
    if (m_control == nullptr)
        return;
    std::lock_guard lock(m_control->lock);
    m_control->held = false;
    m_control->workerWake.notify_all();
}

void Thread::suspend()
{
    if (m_control == nullptr)
        return;
    std::lock_guard lock(m_control->lock);
    // Takes effect at the end of the current pass; a task already running finishes.
    m_control->held = true;
}

int Thread::getPriority() const
{
    return m_priority;
}

int Thread::nicenessOffset(int priority)
{
    // Example: priority 2 gives offset -10, and priority -2 gives 10; large values are held to
    // -20..19.
    switch (priority) {
    case kPriorityIdle:
        return 19;
    case kPriorityTimeCritical:
        return -20;
    default:
        return std::clamp(-5 * priority, -20, 19);
    }
}

void Thread::setPriority(int priority)
{
    // The value is remembered even when the system refuses it (raising needs privilege).
    m_priority = priority;
    if (m_control == nullptr)
        return;
    std::lock_guard lock(m_control->lock);
    // The id is only used while the worker is known to be alive, so it cannot name a reused id.
    if (m_control->exited)
        return;
    // The offset is added to the process niceness: a process at 5 with priority 2 asks for -5,
    // which the system may refuse without privilege.
    const int niceness = std::clamp(platform::processNiceness() + nicenessOffset(priority), -20, 19);
    platform::setThreadNiceness(m_control->threadId, niceness);
}

void Thread::setRoutine(Routine routine)
{
    m_routine = routine;
}

void Thread::run()
{
    if (m_routine != nullptr)
        m_routine(this);
}

void Thread::reset()
{
    // Returns the object to a fresh state for the pool: work stopped, normal priority, held,
    // marked idle and without a routine.
    if (!isIdle())
        stopAndWait();
    setPriority(kPriorityNormal);
    suspend();
    if (m_control != nullptr) {
        std::lock_guard lock(m_control->lock);
        m_control->idle = true;
    }
    m_routine = nullptr;
}

void Thread::recycle()
{
    thread::giveBack(this);
}

base::IObject* Thread::newInstance() const
{
    return thread::take<Thread>();
}

}  // namespace s::thread::win
