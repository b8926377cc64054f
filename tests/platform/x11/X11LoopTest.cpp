// The X11 loop's further descriptors, the DPI the desktop gives, and the end of a connection
// whose server goes away.
#include "RecordingProc.h"
#include "ScreenCapture.h"
#include "platform/StopSignals.h"
#include "platform/linux/DescriptorLoop.h"
#include "platform/x11/X11WindowSystem.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace s::platform;
using s::platform::testing::RecordingProc;

// Failure text from the window system is attached to a non-fatal check, and null is still
// returned, so each caller stops the test with its own ASSERT_NE.
std::unique_ptr<Display> openDisplay()
{
    std::string error;
    std::unique_ptr<Display> display = x11::windowSystem().openDisplay(&error);
    EXPECT_NE(display, nullptr) << error;
    return display;
}

TEST(X11LoopTest, AWatchedDescriptorWakesTheLoopWithoutPolling)
{
    std::unique_ptr<Display> display = openDisplay();
    ASSERT_NE(display, nullptr);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    int calls = 0;
    char got = 0;
    auto& loop = dynamic_cast<DescriptorLoop&>(*display);
    // The callback reads the byte, so the descriptor does not stay readable. Its postQuit(0) is
    // what makes run() below return 0.
    ASSERT_TRUE(loop.watchDescriptor(pipeEnds[0], POLLIN, [&](short revents) {
        ++calls;
        EXPECT_TRUE(revents & POLLIN);
        EXPECT_EQ(read(pipeEnds[0], &got, 1), 1);
        display->postQuit(0);
    }));
    // The 100 ms delay lets the loop reach its wait before the byte is written, so the wake-up
    // must come through the watch.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const char byte = 'x';
        EXPECT_EQ(write(pipeEnds[1], &byte, 1), 1);
    });
    // No window, no timer: only the descriptor can end this wait.
    EXPECT_EQ(display->run(), 0);
    writer.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, 'x');
    // The watch is removed before either pipe end is closed, so the loop is never left watching a
    // closed descriptor number.
    loop.unwatchDescriptor(pipeEnds[0]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(X11LoopTest, AStopSignalTakenThroughTheLoopEndsAWaitWithoutTimeout)
{
    // Made first, so the display (and its watch) ends before the signals' descriptor.
    StopSignals signals;
    ASSERT_TRUE(signals.isReady());
    std::unique_ptr<Display> display = openDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(signals.takeThrough(*display));
    // The signal is aimed at this thread, the one blocked in serveOnce(-1) with no timeout.
    const pthread_t waiter = pthread_self();
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(pthread_kill(waiter, SIGTERM), 0);
    });
    // No window, no timer: only the signal can end these waits.
    while (signals.getSignal() == 0)
        display->serveOnce(-1);
    sender.join();
    EXPECT_EQ(signals.getSignal(), SIGTERM);
}

TEST(X11LoopTest, TheDpiComesFromTheResourceDatabaseThenThePhysicalSize)
{
    std::unique_ptr<Display> plain = openDisplay();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->dpi(), 96.0) << "the test server's physical size says 96";
    EXPECT_EQ(plain->scale(), 1.0);
    // The first display is closed before the root property is changed, and the second is opened
    // only after the change. The two results pair 96 with scale 1 and 192 with scale 2.
    plain.reset();

    // This writes Xft.dpi into RESOURCE_MANAGER on the root window. The test name says this
    // database is read before the physical size.
    ASSERT_EQ(s::testing::runCommand("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t192\n'"), 0);
    std::unique_ptr<Display> doubled = openDisplay();
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->dpi(), 192.0);
    EXPECT_EQ(doubled->scale(), 2.0);
}

// A server of the test's own, which the test can take away.
class OwnServer {
public:
    // Xvfb is started with -displayfd, so it writes its display number to the pipe when it is
    // ready. If pipe or fork fails, m_pid stays non-positive and the name stays empty.
    OwnServer()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-dpi", "96", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            // This is reached only if exec fails. _exit leaves without running the parent's copied
            // destructors or atexit handlers.
            _exit(127);
        }
        close(ends[1]);
        // The number and a newline; the pipe stays open while the server runs, which writes to it
        // when it is ready.
        m_pipe = ends[0];
        std::string number;
        char c = 0;
        pollfd ready{m_pipe, POLLIN, 0};
        // The number is read one byte at a time up to the newline, with up to 20 s for each byte.
        // A timeout, end of file or error ends the loop early, leaving whatever was read so far.
        while (poll(&ready, 1, 20000) > 0 && read(m_pipe, &c, 1) == 1 && c != '\n')
            number += c;
        if (!number.empty())
            m_display = ":" + number;
    }
    ~OwnServer()
    {
        stop();
        if (m_pipe >= 0)
            close(m_pipe);
    }
    const std::string& name() const { return m_display; }
    // SIGKILL is followed by waitpid, which reaps the child. Setting m_pid to -1 makes a second
    // call, such as the destructor's, do nothing.
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_display;
};

TEST(X11LoopTest, ALostServerEndsTheLoopInsteadOfTheProcess)
{
    OwnServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    // DISPLAY is restored right after opening, so later tests reach the default server. An unset
    // DISPLAY comes back as an empty string, not unset.
    const std::string previous = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.name().c_str(), 1);
    std::unique_ptr<Display> display = openDisplay();
    setenv("DISPLAY", previous.c_str(), 1);
    ASSERT_NE(display, nullptr);
    std::atomic<int> told{0};
    setConnectionLostHandler([&] { ++told; });
    RecordingProc proc({WM_DESTROY});
    WindowParams params;
    params.bounds = Rect::fromSize(10, 10, 100, 80);
    NativeWindow* window = display->createWindow(params, &proc);
    ASSERT_NE(window, nullptr);
    window->show(SW_SHOW);
    window->invalidate();

    server.stop();
    // After the server is gone, this gives the loop work on a dead connection. run() must then
    // return 1, and the handler must be called once.
    window->invalidate();
    EXPECT_EQ(display->run(), 1) << "the loop ends";
    EXPECT_EQ(told.load(), 1) << "and the program is told, once";
    // Destroying the display destroys its windows, which delivers the WM_DESTROY that proc
    // records.
    display.reset();
    EXPECT_EQ(proc.of(WM_DESTROY).size(), 1u) << "its windows closed as at any end";
    setConnectionLostHandler(nullptr);
}

}  // namespace
