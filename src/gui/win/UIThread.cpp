#include "gui/win/UIThread.h"

#include "foundation/Event.h"
#include "foundation/ThreadControl.h"
#include "gui/win/LoopPump.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>

namespace s::gui::win {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 10;
constexpr std::chrono::milliseconds kShutdownLimit{5000};

void sleepPoll()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

// One poll of a wait for another user-interface thread. A caller that is itself one keeps
// serving through its pump, so that a send from the thread it waits for cannot deadlock them.
void pollServing()
{
    if (thread::IWaitPump* pump = thread::IWaitPump::current())
        pump->serveOnce(kPollMs);
    else
        sleepPoll();
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// Everything the thread touches; shared, so that a thread left running after a late shutdown
// never reaches into a deleted UIThread.
struct UIThread::State {
    std::mutex lock;
    std::string error;
    platform::ThreadQueueRef queue;
    thread::Event ended;

    std::atomic<IUiWindow*> window{nullptr};
    std::atomic<platform::Display*> display{nullptr};
    std::atomic<bool> running{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<unsigned> threadId{0};
    std::atomic<int> exitCode{0};

    void fail(const std::string& reason)
    {
        std::lock_guard guard(lock);
        error = reason;
        failed = true;
    }
    void finish() { ended.set(); }
};

namespace {

void threadMain(const std::shared_ptr<UIThread::State>& state, platform::IWindowSystem* system)
{
    state->threadId = platform::currentThreadId();
    std::string error;
    std::unique_ptr<platform::Display> display = system->openDisplay(&error);
    if (!display) {
        state->fail(error);
        state->finish();
        return;
    }
    {
        std::lock_guard guard(state->lock);
        state->queue = display->threadQueue();
    }
    {
        LoopPump pump(*display);
        LoopPump::Installed installed(pump);
        while (state->window.load() == nullptr && !state->stopRequested)
            sleepPoll();
        if (state->stopRequested) {
            state->finish();
            return;
        }
        if (!state->window.load()->createNativeWindows(*display)) {
            state->fail("the window could not create its native windows");
        } else {
            state->display = display.get();
            state->running = true;
            // A shutdown that came while the windows were being made posted no quit; it is
            // seen here (shutdown requests the stop before it looks at running).
            if (!state->stopRequested)
                state->exitCode = display->run();
            state->running = false;
            state->display = nullptr;
        }
    }
    display.reset();
    state->finish();
}

}  // namespace

UIThread::UIThread() : m_state(std::make_shared<State>()) {}

UIThread::~UIThread()
{
    shutdown();
}

bool UIThread::start(platform::IWindowSystem& system)
{
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread(threadMain, m_state, &system);
    } catch (const std::system_error& e) {
        m_state->fail(std::string("no thread could be started: ") + e.what());
        return false;
    }
    return true;
}

void UIThread::setWindow(IUiWindow* window)
{
    m_state->window = window;
}

bool UIThread::isRunning() const
{
    return m_state->running;
}

bool UIThread::hasFailed() const
{
    return m_state->failed;
}

bool UIThread::hasEnded() const
{
    return m_state->ended.isSet();
}

bool UIThread::waitUntilRunning()
{
    for (;;) {
        if (m_state->running)
            return true;
        if (m_state->failed || m_state->ended.isSet())
            return false;
        pollServing();
    }
}

std::string UIThread::startError() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->error;
}

bool UIThread::shutdown()
{
    if (!m_thread.joinable())
        return true;
    const Clock::time_point deadline = Clock::now() + kShutdownLimit;
    // Requested before running is looked at: a thread still starting gives up instead of waiting
    // for a window that will not come, and one that sets running after this look does not start
    // its loop.
    m_state->stopRequested = true;
    while (m_state->running) {
        platform::ThreadQueueRef queue;
        {
            std::lock_guard guard(m_state->lock);
            queue = m_state->queue;
        }
        if (platform::postQuit(queue, 0) || Clock::now() >= deadline)
            break;
        pollServing();
    }
    const bool ended = m_state->ended.waitServing(millisecondsLeft(deadline));
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
    return ended;
}

platform::Display* UIThread::display() const
{
    return m_state->display;
}

unsigned UIThread::getThreadId() const
{
    return m_state->threadId;
}

int UIThread::getExitCode() const
{
    return m_state->exitCode;
}

}  // namespace s::gui::win
