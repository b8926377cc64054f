/*
 * Exercises UIThread against a headless window system. A thread is started first, then handed a
 * window whose createNativeWindows runs on that thread, and waitUntilRunning reports whether the
 * message loop began. Messages reach the window by its id through sendMessage and postMessage, and
 * a RecordingProc passes them to each test's handler. The tests cover a normal shutdown with its
 * exit code, failed start-ups, shutdown at each stage of start-up, and user-interface threads or a
 * worker that wait on each other without deadlocking.
 */
#include "RecordingProc.h"
#include "foundation/Event.h"
#include "foundation/ThreadControl.h"
#include "gui/win/UIThread.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace s::platform;
using s::gui::win::IUiWindow;
using s::gui::win::UIThread;
using s::platform::testing::RecordingProc;

// Private message code that the tests' handlers answer; it is also given to each window's
// RecordingProc.
constexpr unsigned kAsk = WM_USER + 1;

// A window that makes one native window on the user-interface thread.
class TestWindow final : public IUiWindow {
public:
    explicit TestWindow(bool canCreate = true) : m_canCreate(canCreate) {}
    // Records the calling thread's id before anything else, so even a creation that fails or
    // blocks shows which thread it ran on.
    bool createNativeWindows(Display& display) override
    {
        createdOn = currentThreadId();
        if (beforeCreate)
            beforeCreate();
        // Returning false without making a window is how the failed start-up test makes start-up
        // fail.
        if (!m_canCreate)
            return false;
        NativeWindow* window = display.createWindow({}, &proc);
        // Kept atomic because the test thread reads the id to address its messages while the
        // window lives on the user-interface thread.
        id = window->id();
        return true;
    }
    RecordingProc proc{{kAsk}};
    // Hook run before creation; one test blocks in it to hold start-up halfway.
    std::function<void()> beforeCreate;
    std::atomic<WindowId> id{0};
    // Stays 0 while createNativeWindows has never been called.
    std::atomic<unsigned> createdOn{0};

private:
    bool m_canCreate;
};

TEST(UIThreadTest, RunsTheWindowsLoopOnItsOwnThreadUntilShutDown)
{
    headless::HeadlessWindowSystem system;
    TestWindow window;
    window.proc.handler = [](NativeWindow&, unsigned code, WParam wParam, LParam) -> std::optional<LResult> {
        if (code == kAsk)
            return static_cast<LResult>(wParam * 2);
        return std::nullopt;
    };
    UIThread thread;
    ASSERT_TRUE(thread.start(system));
    EXPECT_FALSE(thread.isRunning());  // waits for its window
    thread.setWindow(&window);
    ASSERT_TRUE(thread.waitUntilRunning());

    // Creation ran on the user-interface thread, and that thread is not the test's own.
    EXPECT_EQ(window.createdOn.load(), thread.getThreadId());
    EXPECT_NE(thread.getThreadId(), currentThreadId());
    // sendMessage blocks until the handler on the user-interface thread answers: 21 doubled gives
    // 42.
    EXPECT_EQ(sendMessage(window.id, kAsk, 21), 42);

    EXPECT_TRUE(thread.shutdown());
    EXPECT_FALSE(thread.isRunning());
    // A loop ended through shutdown reports exit code 0.
    EXPECT_EQ(thread.getExitCode(), 0);
    // The loop's end closed the thread's windows.
    EXPECT_EQ(sendMessage(window.id, kAsk, 1), 0);
    EXPECT_TRUE(thread.shutdown());  // already ended and joined: nothing to do
}

TEST(UIThreadTest, AFailedStartUpIsReportedToTheWaiter)
{
    headless::HeadlessWindowSystem system;
    TestWindow window(false);
    UIThread thread;
    ASSERT_TRUE(thread.start(system));
    thread.setWindow(&window);
    // Creation returning false makes waitUntilRunning return false and leaves a non-empty reason
    // in startError.
    EXPECT_FALSE(thread.waitUntilRunning());
    EXPECT_TRUE(thread.hasFailed());
    EXPECT_FALSE(thread.startError().empty());
}

TEST(UIThreadTest, NoDisplayIsAFailedStartUpWithItsReason)
{
    headless::HeadlessWindowSystem system;
    // With no monitor the headless system cannot open a display, so start-up fails before any
    // window is asked for.
    system.desktop().monitors.clear();
    UIThread thread;
    ASSERT_TRUE(thread.start(system));
    EXPECT_FALSE(thread.waitUntilRunning());
    EXPECT_EQ(thread.startError(), "headless desktop has no monitor");
}

TEST(UIThreadTest, ShutdownOfAThreadStillWaitingForItsWindowEndsIt)
{
    headless::HeadlessWindowSystem system;
    UIThread thread;
    ASSERT_TRUE(thread.start(system));
    // Shutdown succeeds even though no window was ever set and no loop started.
    EXPECT_TRUE(thread.shutdown());
    EXPECT_TRUE(thread.hasEnded());
    EXPECT_FALSE(thread.isRunning());
    // A window that comes too late is never asked to create anything.
    TestWindow late;
    thread.setWindow(&late);
    // createdOn still at 0 shows that createNativeWindows never ran.
    EXPECT_EQ(late.createdOn.load(), 0u);
}

TEST(UIThreadTest, ShutdownWhileTheWindowIsBeingMadeKeepsTheLoopFromStarting)
{
    headless::HeadlessWindowSystem system;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TestWindow window;
    // Tells the test that creation has begun, then holds the user-interface thread inside creation
    // until the test releases it.
    window.beforeCreate = [&] {
        entered.set_value();
        released.wait();
    };
    UIThread thread;
    ASSERT_TRUE(thread.start(system));
    thread.setWindow(&window);
    // From here on the user-interface thread is inside createNativeWindows.
    entered.get_future().wait();
    // The window is let go only once the shutdown below has begun: no loop may start then.
    std::thread releaser([&] {
        // The delay lets the shutdown below begin while creation is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    // Shutdown has to wait for the held creation to return and then end the thread without
    // entering the loop.
    EXPECT_TRUE(thread.shutdown());
    releaser.join();
    EXPECT_TRUE(thread.hasEnded());
    EXPECT_FALSE(thread.isRunning());
}

TEST(UIThreadTest, ShutdownOfAThreadWhoseLoopHasEndedTakesItsExitCode)
{
    headless::HeadlessWindowSystem system;
    TestWindow window;
    // Answers kAsk by posting quit with code 7, so the loop ends by itself rather than through
    // shutdown.
    window.proc.handler = [](NativeWindow& w, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code != kAsk)
            return std::nullopt;
        w.display().postQuit(7);
        return 0;
    };
    UIThread thread;
    ASSERT_TRUE(thread.start(system));
    thread.setWindow(&window);
    ASSERT_TRUE(thread.waitUntilRunning());
    // postMessage returns at once, so the test polls hasEnded every 10 ms until the loop has quit.
    postMessage(window.id, kAsk);
    while (!thread.hasEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(thread.isRunning());

    // Shutdown of a loop that has already ended still succeeds and takes over the code 7 given to
    // postQuit.
    EXPECT_TRUE(thread.shutdown());
    EXPECT_EQ(thread.getExitCode(), 7);
}

TEST(UIThreadTest, AUserInterfaceThreadShuttingDownAnotherServesItsSendsMeanwhile)
{
    headless::HeadlessWindowSystem system;
    constexpr unsigned kStopOther = WM_USER + 2;
    TestWindow first;
    TestWindow second;
    UIThread firstThread;
    UIThread secondThread;
    ASSERT_TRUE(firstThread.start(system));
    firstThread.setWindow(&first);
    ASSERT_TRUE(firstThread.waitUntilRunning());
    ASSERT_TRUE(secondThread.start(system));
    secondThread.setWindow(&second);
    ASSERT_TRUE(secondThread.waitUntilRunning());

    // The second window, closing with its thread, asks the first one something.
    std::atomic<LResult> answer{0};
    // Runs on the second user-interface thread while its window is destroyed during shutdown, and
    // needs the first thread to answer: 4 times 10 gives 40.
    second.proc.handler = [&](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code == WM_DESTROY)
            answer = sendMessage(first.id, kAsk, 4);
        return std::nullopt;
    };
    // The first thread shuts the second one down from inside one of its own messages.
    std::atomic<bool> ended{false};
    first.proc.handler = [&](NativeWindow&, unsigned code, WParam wParam, LParam) -> std::optional<LResult> {
        if (code == kAsk)
            return static_cast<LResult>(wParam * 10);
        // The first user-interface thread blocks in shutdown inside this message; it must go on
        // serving sends to itself, or the second thread's send from WM_DESTROY would never return
        // and the two threads would wait on each other forever.
        if (code == kStopOther) {
            ended = secondThread.shutdown();
            return 0;
        }
        return std::nullopt;
    };
    sendMessage(first.id, kStopOther);
    EXPECT_TRUE(ended.load()) << "the threads waited for each other";
    EXPECT_EQ(answer.load(), 40);
}

TEST(UIThreadTest, AHandshakeWaitedForOnTheThreadKeepsItsMessagesFlowing)
{
    headless::HeadlessWindowSystem system;
    TestWindow window;
    UIThread thread;
    thread.start(system);
    thread.setWindow(&window);
    ASSERT_TRUE(thread.waitUntilRunning());

    // The user-interface thread waits for a worker that first needs an answer from it.
    s::thread::Event done;
    std::thread worker;
    std::atomic<LResult> answer{0};
    // The first kAsk starts a worker and waits for it on the user-interface thread; the worker's
    // own kAsk arrives once worker is already joinable and is answered with 7.
    window.proc.handler = [&](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code != kAsk)
            return std::nullopt;
        if (!worker.joinable()) {
            worker = std::thread([&] {
                answer = sendMessage(window.id, kAsk);
                done.set();
            });
            // waitServing waits for done while still answering messages sent to this thread, which
            // the worker's sendMessage needs in order to return.
            EXPECT_TRUE(done.waitServing(10000));
            return 1;
        }
        return 7;
    };
    // The outer send returns 1 only after the worker's inner send has been answered with 7.
    EXPECT_EQ(sendMessage(window.id, kAsk), 1);
    EXPECT_EQ(answer.load(), 7);
    // The worker was started inside the handler and captures locals by reference, so it is joined
    // before they go out of scope.
    worker.join();
}

}  // namespace
