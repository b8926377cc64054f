/*
 * Tests message passing in the headless window system: sendMessage, postMessage, invoke and
 * invokeLater between threads, ordering of quits against posts, waits through serveOnce, and the
 * per-thread current display. UiThread runs a display's loop on its own thread, and the other
 * tests drive a display on the test thread with run, runUntil and serveOnce. Handlers are
 * installed on RecordingProcs after the threads start. Results are read only after a marker
 * message arrives or a thread is joined.
 */
#include "RecordingProc.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>
#include <thread>

namespace {

using namespace s::platform;
using s::platform::testing::RecordingProc;

constexpr unsigned kStart = WM_USER + 1;
constexpr unsigned kPosted1 = WM_USER + 2;
constexpr unsigned kPosted2 = WM_USER + 3;
constexpr unsigned kSent = WM_USER + 4;
constexpr unsigned kRequest = WM_USER + 5;
constexpr unsigned kPing = WM_USER + 6;

// One user-interface thread with one window, running its loop until stopped.
class UiThread {
public:
    // The constructor blocks until the new thread has opened its display, created the window and
    // stored the window id, queue and thread id, so the accessors never return unset values.
    UiThread(IWindowSystem& system, IWindowProc& proc)
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        m_thread = std::thread([&, ready = std::move(ready)]() mutable {
            // The display is opened inside the thread, so the display, the window and the loop
            // belong to that thread.
            std::unique_ptr<Display> display = system.openDisplay(nullptr);
            NativeWindow* window = display->createWindow({}, &proc);
            m_window = window->id();
            m_queue = display->threadQueue();
            m_threadId = std::this_thread::get_id();
            ready.set_value();
            display->run();
        });
        started.wait();
    }
    // Posting a quit to the thread's queue makes run return, so join completes and the display is
    // destroyed on its own thread.
    ~UiThread()
    {
        postQuit(m_queue, 0);
        m_thread.join();
    }
    WindowId window() const { return m_window; }
    std::thread::id threadId() const { return m_threadId; }

private:
    std::thread m_thread;
    WindowId m_window = 0;
    ThreadQueueRef m_queue;
    std::thread::id m_threadId;
};

TEST(MessagesTest, SentMessagesOvertakePostedOnesAndAreServedWhileTheThreadWaits)
{
    headless::HeadlessWindowSystem system;
    // The window on thread A records the start, the sent message, both posts and a marker, WM_USER
    // + 100, that it posts itself last.
    RecordingProc a({kStart, kPosted1, kPosted2, kSent, WM_USER + 100});
    RecordingProc b({kRequest});
    UiThread threadA(system, a);
    UiThread threadB(system, b);

    // B, asked by A, posts two messages to A and then sends one; A is blocked in its send to B.
    b.handler = [&](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code != kRequest)
            return std::nullopt;
        postMessage(threadA.window(), kPosted1);
        postMessage(threadA.window(), kPosted2);
        // A is blocked in its own send to B, so this send completes only if A serves incoming
        // sends while waiting; A answers 7 * 10.
        EXPECT_EQ(sendMessage(threadA.window(), kSent, 7), 70);
        return 5;
    };
    a.handler = [&](NativeWindow&, unsigned code, WParam wParam, LParam) -> std::optional<LResult> {
        if (code == kStart) {
            // Blocks until B's handler returns 5, which then travels to the marker's wParam.
            const LResult answer = sendMessage(threadB.window(), kRequest);
            postMessage(threadA.window(), WM_USER + 100, static_cast<WParam>(answer));
            return 0;
        }
        if (code == kSent)
            return static_cast<LResult>(wParam * 10);
        return std::nullopt;
    };

    postMessage(threadA.window(), kStart);
    // The marker A posts last arrives after both of B's posts.
    for (int i = 0; i < 500 && a.of(WM_USER + 100).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // kSent is recorded before both posts even though they were queued first: the send is served
    // during A's wait, while the posts wait until A returns to its loop.
    const std::vector<unsigned> expected{kStart, kSent, kPosted1, kPosted2, WM_USER + 100};
    EXPECT_EQ(a.codes(), expected);
    ASSERT_EQ(a.of(WM_USER + 100).size(), 1u);
    EXPECT_EQ(a.of(WM_USER + 100)[0].wParam, 5u);
}

TEST(MessagesTest, TwoThreadsSendingToEachOtherBothComplete)
{
    headless::HeadlessWindowSystem system;
    RecordingProc a;
    RecordingProc b;
    UiThread threadA(system, a);
    UiThread threadB(system, b);
    // Counts pings served; it is atomic because both threads update it.
    std::atomic<int> nested{0};

    // Each side, asked to start, sends a ping to the other; a ping is answered with a send back
    // (a nested call into the thread that is waiting), so each round crosses in both directions.
    const auto behave = [&](WindowId other) {
        return [&, other](NativeWindow&, unsigned code, WParam wParam, LParam) -> std::optional<LResult> {
            if (code == kStart)
                return sendMessage(other, kPing, wParam);
            if (code == kPing) {
                // This send goes back to the thread that is blocked sending the ping, so the round
                // finishes only if that waiting thread serves it.
                sendMessage(other, kSent);
                ++nested;
                // A ping answers wParam + 1, so starts with 10 and 20 yield 11 and 21.
                return static_cast<LResult>(wParam + 1);
            }
            if (code == kSent)
                return 0;
            return std::nullopt;
        };
    };
    a.handler = behave(threadB.window());
    b.handler = behave(threadA.window());

    constexpr int kRounds = 200;
    // The rounds run on an async task so that the wait_for below can report a deadlock as a failed
    // assertion after 60 seconds.
    auto run = std::async(std::launch::async, [&] {
        for (int i = 0; i < kRounds; ++i) {
            // Both sides start together, so their pings cross in opposite directions in every
            // round.
            std::thread fromA([&] { EXPECT_EQ(sendMessage(threadA.window(), kStart, 10), 11); });
            std::thread fromB([&] { EXPECT_EQ(sendMessage(threadB.window(), kStart, 20), 21); });
            fromA.join();
            fromB.join();
        }
    });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "sends deadlocked";
    // Each round serves one ping on each side, giving 2 * kRounds.
    EXPECT_EQ(nested.load(), 2 * kRounds);
}

TEST(MessagesTest, SendsAndPostsToAWindowThatIsGoneDoNothing)
{
    headless::HeadlessWindowSystem system;
    RecordingProc proc;
    std::unique_ptr<Display> display = system.openDisplay(nullptr);
    NativeWindow* window = display->createWindow({}, &proc);
    const WindowId id = window->id();
    window->destroy();

    // For a destroyed window, sends return 0, posts and invoke return false, and the invoked
    // function never runs; id 0 is treated the same way.
    EXPECT_EQ(sendMessage(id, kSent), 0);
    EXPECT_FALSE(postMessage(id, kPosted1));
    EXPECT_FALSE(invoke(id, [] { ADD_FAILURE() << "ran for a destroyed window"; }));
    EXPECT_EQ(sendMessage(0, kSent), 0);
}

TEST(MessagesTest, InvokeRunsOnTheWindowsThreadAndWaitsForIt)
{
    headless::HeadlessWindowSystem system;
    RecordingProc proc;
    UiThread ui(system, proc);
    std::thread::id ranOn;
    int value = 0;
    // invoke returns only after the function has run, so value and ranOn can be read right after
    // it.
    ASSERT_TRUE(invoke(ui.window(), [&] {
        ranOn = std::this_thread::get_id();
        value = 42;
    }));
    EXPECT_EQ(ranOn, ui.threadId());
    EXPECT_EQ(value, 42);
}

TEST(MessagesTest, InvokeLaterRunsOnTheWindowsThreadInTurnWithPostsAndNeverForAWindowGone)
{
    headless::HeadlessWindowSystem system;
    RecordingProc proc({kPosted1, kPosted2});
    // Before the display: its end destroys the window, whose last messages reach the handler.
    std::vector<std::string> order;
    std::unique_ptr<Display> display = system.openDisplay(nullptr);
    NativeWindow* window = display->createWindow({}, &proc);
    proc.handler = [&](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        // Any message other than kPosted1 is recorded as "post 2".
        order.push_back(code == kPosted1 ? "post 1" : "post 2");
        return 0;
    };
    std::thread other([&] {
        postMessage(window->id(), kPosted1);
        // Queued from another thread between the two posts, the work must run in that same turn.
        EXPECT_TRUE(invokeLater(window->id(), [&] { order.push_back("work"); }));
        postMessage(window->id(), kPosted2);
    });
    other.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the loop serves it";
    // The quit is queued after the three items, so run serves all of them and then returns.
    display->postQuit(0);
    display->run();
    EXPECT_EQ(order, (std::vector<std::string>{"post 1", "work", "post 2"}));

    NativeWindow* gone = display->createWindow({}, &proc);
    const WindowId id = gone->id();
    // Queuing succeeds while the window exists, but the window is destroyed before the loop
    // reaches the work, so it must never run.
    EXPECT_TRUE(invokeLater(id, [] { ADD_FAILURE() << "ran for a window destroyed before its turn"; }));
    gone->destroy();
    display->postQuit(0);
    display->run();
    // Once the window is gone, invokeLater refuses the work and returns false.
    EXPECT_FALSE(invokeLater(id, [] {}));
}

TEST(MessagesTest, QuitEndsTheLoopAfterThePostsMadeBeforeItAndBeforeThoseMadeAfter)
{
    headless::HeadlessWindowSystem system;
    RecordingProc proc({kPosted1, kPosted2});
    std::unique_ptr<Display> display = system.openDisplay(nullptr);
    NativeWindow* window = display->createWindow({}, &proc);
    postMessage(window->id(), kPosted1);
    display->postQuit(3);
    postMessage(window->id(), kPosted2);
    // run returns the quit's code 3 after serving only the post made before the quit; kPosted2
    // stays queued.
    EXPECT_EQ(display->run(), 3);
    EXPECT_EQ(proc.codes(), (std::vector<unsigned>{kPosted1}));

    // The post left behind is the next loop's; a nested loop stops at a quit and leaves it for
    // the outer loop.
    display->postQuit(4);
    // The predicate never becomes true, so runUntil returns false when it meets the quit, having
    // served kPosted2 first; the quit stays for the run below, which returns 4.
    EXPECT_FALSE(display->runUntil([] { return false; }));
    EXPECT_EQ(proc.codes(), (std::vector<unsigned>{kPosted1, kPosted2}));
    EXPECT_EQ(display->run(), 4);
}

TEST(MessagesTest, AStreamOfPostsDoesNotHoldTheQuitBack)
{
    headless::HeadlessWindowSystem system;
    RecordingProc proc({kPosted1});
    std::unique_ptr<Display> display = system.openDisplay(nullptr);
    NativeWindow* window = display->createWindow({}, &proc);
    // Every served post makes the next one (a worker's steady stream); the third asks to quit.
    int served = 0;
    proc.handler = [&](NativeWindow& w, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code != kPosted1)
            return std::nullopt;
        if (++served == 3)
            display->postQuit(9);
        if (served < 1000)
            postMessage(w.id(), kPosted1);
        return 0;
    };
    postMessage(window->id(), kPosted1);
    EXPECT_EQ(display->run(), 9);
    EXPECT_EQ(served, 3);
}

TEST(MessagesTest, AWaitWithAQuitPendingSleepsAndStillServesSends)
{
    using Clock = std::chrono::steady_clock;
    headless::HeadlessWindowSystem system;
    RecordingProc proc({kSent, kPosted1});
    proc.handler = [](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code == kSent)
            return 7;
        return std::nullopt;
    };
    std::unique_ptr<Display> display = system.openDisplay(nullptr);
    const WindowId id = display->createWindow({}, &proc)->id();
    // The quit is pending before the post, so the post must wait behind it.
    display->postQuit(5);
    postMessage(id, kPosted1);

    // A blocking handshake waits 200 ms on the thread while another thread sends to it.
    std::atomic<LResult> answer{-1};
    std::thread sender([&] { answer = sendMessage(id, kSent); });
    int passes = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(200);
    for (Clock::time_point at = Clock::now(); at < deadline; at = Clock::now()) {
        // Each pass waits for no longer than the time left, so the passes add up to about 200 ms.
        display->serveOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - at).count()));
        ++passes;
    }
    while (answer.load() == -1)
        display->serveOnce(10);
    sender.join();

    EXPECT_EQ(answer.load(), 7);
    // A pending quit must not make serveOnce return at once; fewer than 20 passes in 200 ms shows
    // it slept.
    EXPECT_LT(passes, 20) << "the wait spun instead of sleeping";
    // The quit and what was posted after it stay for the loop.
    EXPECT_TRUE(proc.of(kPosted1).empty());
    EXPECT_EQ(display->run(), 5);
    // run stops at the quit, so the post made after it still has not been served.
    EXPECT_TRUE(proc.of(kPosted1).empty());
}

TEST(MessagesTest, ClosingAnotherDisplayOnAThreadGivesTheRegistrationBack)
{
    headless::HeadlessWindowSystem system;
    RecordingProc proc({kSent});
    proc.handler = [](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code == kSent)
            return 3;
        return std::nullopt;
    };
    std::unique_ptr<Display> first = system.openDisplay(nullptr);
    NativeWindow* window = first->createWindow({}, &proc);
    {
        std::unique_ptr<Display> probe = system.openDisplay(nullptr);
        // A display opened later on the same thread becomes the current one, and closing it makes
        // the first current again.
        EXPECT_EQ(currentDisplay(), probe.get());
    }
    ASSERT_EQ(currentDisplay(), first.get());
    // A send to the thread's own window still goes straight to its procedure.
    EXPECT_EQ(sendMessage(window->id(), kSent), 3);

    // Closed out of order: the one still open stays registered.
    std::unique_ptr<Display> second = system.openDisplay(nullptr);
    // Closing the first display while the second is open leaves the second current; closing that
    // one too leaves no current display.
    first.reset();
    EXPECT_EQ(currentDisplay(), second.get());
    second.reset();
    EXPECT_EQ(currentDisplay(), nullptr);
}

}  // namespace
