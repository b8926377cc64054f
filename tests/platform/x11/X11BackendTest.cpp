/*
 * Drives the X11 backend against a bare X server. Each test opens windows whose RecordingProc
 * records chosen messages, acts through outside tools (xdotool, xwininfo, xprop, xclip, setxkbmap)
 * or through helper clients on their own connections, and then checks messages, window properties
 * and captured pixels. Time passes for this display's loop only inside waitFor(), settle() and
 * readClipboardWhileServing(), so every check that depends on the server follows one of them. The
 * tray, window manager and silent clipboard owner run their own threads, and each test builds them
 * inside its own scope.
 */
#include "RecordingProc.h"
#include "ScreenCapture.h"
#include "TestTrayManager.h"
#include "TestWindowManager.h"
#include "SilentClipboardOwner.h"
#include "platform/ErrorCodes.h"
#include "platform/x11/X11WindowSystem.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace s::platform;
using s::platform::testing::RecordingProc;
using s::testing::Image;

// The timer id open() sets on every window. Its WM_TIMER ticks, every 20 ms, are also what the
// silent-owner test counts to show the loop kept running.
constexpr std::uintptr_t kTickTimer = 999;

class X11BackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        display = x11::windowSystem().openDisplay(&error);
        ASSERT_NE(display, nullptr) << error;
        // A manager left running would change where windows go and how they are activated. The
        // tests that need one start TestWindowManager themselves.
        ASSERT_FALSE(x11::hasWindowManager(*display)) << "these tests expect a bare X server";
    }
    // PresentTest may turn shared memory off; turning it back on keeps that setting out of the
    // tests that follow.
    void TearDown() override { x11::setSharedMemoryAllowed(true); }

    // A deque keeps references returned earlier valid when more procs are added, which a vector's
    // growth would not.
    RecordingProc& proc(std::vector<unsigned> watched = {}) { return m_procs.emplace_back(std::move(watched)); }

    NativeWindow* open(RecordingProc& p, Rect bounds)
    {
        WindowParams params;
        params.bounds = bounds;
        params.title = "Ostrel test – Ωμέγα";
        NativeWindow* window = display->createWindow(params, &p);
        EXPECT_NE(window, nullptr);
        window->setTimer(kTickTimer, 20);  // keeps the loop looking at the deadline
        window->show(SW_SHOW);
        settle();
        return window;
    }

    // Runs the loop until done() holds or the wait is hopeless.
    bool waitFor(const std::function<bool()>& done, int ms = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The result is checked once more after the loop, because runUntil also stops at the
        // deadline and done() then gives false.
        return display->runUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; }) && done();
    }
    // Lets the server catch up with everything asked so far.
    void settle()
    {
        // The round trip through xdotool takes 100 ms. The 150 ms of loop after it handle whatever
        // the server sent meanwhile.
        s::testing::runCommand("xdotool sleep 0.1");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        display->runUntil([&] { return std::chrono::steady_clock::now() > until; });
    }
    std::string xdotool(const std::string& arguments)
    {
        std::string output;
        EXPECT_EQ(s::testing::runCommand("xdotool " + arguments, &output), 0) << output;
        return output;
    }
    // Where the X server has the window's top-left corner on the screen.
    static Point placeOnServer(NativeWindow& w)
    {
        std::string info;
        s::testing::runCommand("xwininfo -id " + std::to_string(x11::nativeHandle(w)), &info);
        const auto field = [&info](const std::string& name) {
            const std::size_t at = info.find(name);
            // Reads the number right after the label. A missing label gives −1, so a comparison
            // with a real position fails.
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
        };
        return {field("Absolute upper-left X:"), field("Absolute upper-left Y:")};
    }
    std::string windowProperty(NativeWindow& w, const char* property)
    {
        std::string output;
        s::testing::runCommand("xprop -id " + std::to_string(x11::nativeHandle(w)) + " " + property, &output);
        return output;
    }
    std::string mapState(NativeWindow& w)
    {
        std::string output;
        s::testing::runCommand("xwininfo -id " + std::to_string(x11::nativeHandle(w)) + " | grep 'Map State'", &output);
        return output;
    }

    // Declared before display, so display is destroyed first and the procs its windows point to
    // are still alive during that.
    std::deque<RecordingProc> m_procs;
    std::unique_ptr<Display> display;
};

// Paints a known pattern: red left half, green right half, a blue 20 × 20 square at (30, 40).
std::optional<LResult> paintPattern(NativeWindow& w, unsigned code, WParam, LParam)
{
    // Messages other than WM_PAINT get nullopt, which leaves them unhandled by this function.
    if (code != WM_PAINT)
        return std::nullopt;
    PaintInfo paint = w.beginPaint();
    cairo_t* cr = cairo_create(paint.surface);
    const Rect c = w.clientRect();
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, c.width() / 2, c.height());
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    // The right half is width − width / 2 wide, so an odd width leaves no gap. For 200, red covers
    // columns 0–99 and green 100–199, the borders the pixel checks test.
    cairo_rectangle(cr, c.width() / 2, 0, c.width() - c.width() / 2, c.height());
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 30, 40, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    w.endPaint(paint);
    return 0;
}

std::optional<LResult> paintWhite(NativeWindow& w, unsigned code, WParam, LParam)
{
    if (code != WM_PAINT)
        return std::nullopt;
    PaintInfo paint = w.beginPaint();
    cairo_t* cr = cairo_create(paint.surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    w.endPaint(paint);
    return 0;
}

class PresentTest : public X11BackendTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PresentTest, AFramelessWindowShowsWhatItPainted)
{
    // The parameter chooses shared-memory or plain image presentation, and the check after
    // painting confirms which path the backend took.
    x11::setSharedMemoryAllowed(GetParam());
    RecordingProc& p = proc({WM_PAINT});
    p.handler = paintPattern;
    NativeWindow* window = open(p, Rect::fromSize(100, 80, 200, 120));
    // The capture waits for the first paint, then for settle(), so the pixels have reached the
    // server.
    ASSERT_TRUE(waitFor([&] { return !p.of(WM_PAINT).empty(); }));
    settle();
    EXPECT_EQ(x11::presentsThroughSharedMemory(*window), GetParam());

    Image shot;
    std::string error;
    ASSERT_TRUE(s::testing::captureWindow(x11::nativeHandle(*window), &shot, &error)) << error;
    ASSERT_EQ(shot.width, 200);
    ASSERT_EQ(shot.height, 120);
    EXPECT_EQ(shot.at(0, 0), 0xFF0000u);
    EXPECT_EQ(shot.at(99, 119), 0xFF0000u);
    EXPECT_EQ(shot.at(100, 0), 0x00FF00u);
    EXPECT_EQ(shot.at(199, 119), 0x00FF00u);
    EXPECT_EQ(shot.at(30, 40), 0x0000FFu);
    EXPECT_EQ(shot.at(49, 59), 0x0000FFu);
    // (50, 60) is one past the blue square, which covers columns 30–49 and rows 40–59, so red
    // shows there again.
    EXPECT_EQ(shot.at(50, 60), 0xFF0000u);

    // Frameless at the asked position: the screen shows the same pixels there.
    Image screen;
    ASSERT_TRUE(s::testing::captureWindow(0, &screen, &error)) << error;
    // With the window at (100, 80), pattern pixel (30, 40) is screen (130, 120) and pattern pixel
    // (150, 10), in the green half, is screen (250, 90).
    EXPECT_EQ(screen.at(100 + 30, 80 + 40), 0x0000FFu);
    EXPECT_EQ(screen.at(100 + 150, 80 + 10), 0x00FF00u);
    s::testing::writePng(shot, ::testing::TempDir() + "ostrel-x11-pattern.png");

    EXPECT_NE(windowProperty(*window, "_NET_WM_NAME").find("Ostrel test – Ωμέγα"), std::string::npos);
    // Icons of 2 × 3 = 6 and 4 × 4 = 16 pixels. Both sizes listed in _NET_WM_ICON show that
    // setting the big icon kept the small one.
    window->setIcon(false, Icon{2, 3, std::vector<std::uint32_t>(6, 0xFF112233u)});
    window->setIcon(true, Icon{4, 4, std::vector<std::uint32_t>(16, 0xFF445566u)});
    const std::string icons = windowProperty(*window, "_NET_WM_ICON");
    EXPECT_NE(icons.find("Icon (2 x 3)"), std::string::npos) << icons;
    EXPECT_NE(icons.find("Icon (4 x 4)"), std::string::npos) << icons;
    window->setShowInTaskbar(false);
    EXPECT_NE(windowProperty(*window, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
}

// Names the instances Shm and PutImage rather than by index.
INSTANTIATE_TEST_SUITE_P(SharedMemory, PresentTest, ::testing::Values(true, false),
                         [](const auto& test) { return std::string(test.param ? "Shm" : "PutImage"); });

TEST_F(X11BackendTest, ClicksWheelAndKeysArriveAsMessages)
{
    RecordingProc& p = proc({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                             WM_MOUSEWHEEL, WM_KEYDOWN, WM_KEYUP});
    NativeWindow* window = open(p, Rect::fromSize(100, 100, 300, 200));
    // On a bare server the opened window is already active, and the key presses below depend on
    // that.
    ASSERT_TRUE(window->isActive());

    xdotool("mousemove --sync 150 130 click 1");
    ASSERT_TRUE(waitFor([&] { return p.of(WM_LBUTTONUP).size() == 1; }));
    ASSERT_EQ(p.of(WM_LBUTTONDOWN).size(), 1u);
    // Screen (150, 130) less the window's origin (100, 100) gives client (50, 30).
    EXPECT_EQ(p.of(WM_LBUTTONDOWN)[0].point(), (Point{50, 30}));
    EXPECT_NE(p.of(WM_LBUTTONDOWN)[0].wParam & MK_LBUTTON, 0u);

    p.clear();
    // The 0.6 s pause keeps these clicks from pairing with the earlier one. The two clicks 80 ms
    // apart give down, up, double click, up, at client (200 − 100, 150 − 100) = (100, 50).
    xdotool("sleep 0.6 mousemove --sync 200 150 click --repeat 2 --delay 80 1");
    ASSERT_TRUE(waitFor([&] { return p.of(WM_LBUTTONUP).size() == 2; }));
    EXPECT_EQ(p.codes(), (std::vector<unsigned>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(p.of(WM_LBUTTONDBLCLK)[0].point(), (Point{100, 50}));

    p.clear();
    xdotool("click 3 click 2 click 4 click 5 click 5");
    // Buttons 4 and 5 are the X wheel buttons, so one up and two down make three WM_MOUSEWHEEL:
    // +WHEEL_DELTA first, then −WHEEL_DELTA.
    ASSERT_TRUE(waitFor([&] { return p.of(WM_MOUSEWHEEL).size() == 3; }));
    EXPECT_EQ(p.of(WM_RBUTTONDOWN).size(), 1u);
    EXPECT_EQ(p.of(WM_MBUTTONDOWN).size(), 1u);
    const auto wheel = p.of(WM_MOUSEWHEEL);
    EXPECT_EQ(signedHiWord(wheel[0].wParam), WHEEL_DELTA);
    EXPECT_EQ(signedHiWord(wheel[1].wParam), -WHEEL_DELTA);
    EXPECT_EQ(wheel[0].point(), (Point{200, 150}));  // screen coordinates

    p.clear();
    xdotool("key a shift+b Return F5");
    // Five key-ups: a, Shift, B, Return and F5, so shift+b sends VK_SHIFT before 'B'. Letters come
    // as their capital codes whether or not Shift is down.
    ASSERT_TRUE(waitFor([&] { return p.of(WM_KEYUP).size() == 5; }));
    std::vector<WParam> keys;
    for (const auto& r : p.of(WM_KEYDOWN))
        keys.push_back(r.wParam);
    EXPECT_EQ(keys, (std::vector<WParam>{'A', VK_SHIFT, 'B', VK_RETURN, VK_F1 + 4}));
}

TEST_F(X11BackendTest, KeepOnTopMinimiseAndRestoreChangeTheWindowsState)
{
    RecordingProc& topProc = proc({WM_SIZE});
    RecordingProc& otherProc = proc();
    topProc.handler = paintPattern;
    otherProc.handler = paintWhite;
    NativeWindow* top = open(topProc, Rect::fromSize(50, 50, 200, 200));
    top->setKeepOnTop(true);
    EXPECT_NE(windowProperty(*top, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);

    // A window shown and activated later still stays below it.
    NativeWindow* other = open(otherProc, Rect::fromSize(100, 100, 200, 200));
    other->activate();
    settle();
    Image screen;
    std::string error;
    ASSERT_TRUE(s::testing::captureWindow(0, &screen, &error)) << error;
    // (200, 200) lies in both windows and in the green half of the top one (x from 150 to 250).
    // Green there means the kept-on-top window covers the other. (280, 280) lies only in the other
    // window, which is white.
    EXPECT_EQ(screen.at(200, 200), 0x00FF00u) << "the kept-on-top window is not on top";
    EXPECT_EQ(screen.at(280, 280), 0xFFFFFFu);

    top->show(SW_MINIMIZE);
    settle();
    EXPECT_TRUE(top->isMinimized());
    // With no manager, minimising shows on the server as an unmapped window with
    // _NET_WM_STATE_HIDDEN set, and restoring undoes both.
    EXPECT_NE(mapState(*top).find("IsUnMapped"), std::string::npos) << mapState(*top);
    EXPECT_NE(windowProperty(*top, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"), std::string::npos);

    top->show(SW_RESTORE);
    settle();
    EXPECT_FALSE(top->isMinimized());
    EXPECT_NE(mapState(*top).find("IsViewable"), std::string::npos) << mapState(*top);
    EXPECT_EQ(windowProperty(*top, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"), std::string::npos);

    top->show(SW_MAXIMIZE);
    settle();
    // Maximised bounds equal the work area. xwininfo's Width confirms that the server has the same
    // width as the backend reports.
    EXPECT_EQ(top->bounds(), display->workArea(top->bounds()));
    std::string geometry;
    s::testing::runCommand("xwininfo -id " + std::to_string(x11::nativeHandle(*top)) + " | grep Width", &geometry);
    EXPECT_NE(geometry.find(std::to_string(display->workArea(top->bounds()).width())), std::string::npos) << geometry;

    std::vector<int> kinds;
    for (const auto& r : topProc.of(WM_SIZE))
        kinds.push_back(static_cast<int>(r.wParam));
    // Exactly three WM_SIZE are expected, so opening the window and keeping it on top sent none to
    // this proc.
    EXPECT_EQ(kinds, (std::vector<int>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MAXIMIZED}));
}

TEST_F(X11BackendTest, AWindowKeptOnTopStaysAboveTheWindowsOfOtherThreads)
{
    RecordingProc& topProc = proc();
    topProc.handler = paintPattern;
    NativeWindow* top = open(topProc, Rect::fromSize(50, 50, 200, 200));
    top->setKeepOnTop(true);

    // Another user-interface thread shows its window over it afterwards and activates it.
    RecordingProc otherProc({WM_PAINT});
    otherProc.handler = paintWhite;
    std::promise<ThreadQueueRef> started;
    std::thread other([&] {
        std::unique_ptr<Display> d = x11::windowSystem().openDisplay(nullptr);
        WindowParams params;
        params.bounds = Rect::fromSize(100, 100, 200, 200);
        NativeWindow* w = d->createWindow(params, &otherProc);
        w->show(SW_SHOW);
        w->activate();
        // The queue is handed over only after the window is shown and activated, so the main
        // thread's wait starts once that window exists.
        started.set_value(d->threadQueue());
        d->run();
    });
    const ThreadQueueRef otherQueue = started.get_future().get();
    ASSERT_TRUE(waitFor([&] { return !otherProc.of(WM_PAINT).empty(); }));
    settle();
    Image screen;
    std::string error;
    const bool captured = s::testing::captureWindow(0, &screen, &error);
    // The quit is posted and the thread joined before any assertion. An assertion returns from the
    // test, and a std::thread destroyed while still joinable ends the process.
    postQuit(otherQueue, 0);
    other.join();
    ASSERT_TRUE(captured) << error;
    // The same two screen points as in the single-thread test: green shows the kept-on-top window
    // above, and white shows the other window beside it.
    EXPECT_EQ(screen.at(200, 200), 0x00FF00u) << "the kept-on-top window is not on top";
    EXPECT_EQ(screen.at(280, 280), 0xFFFFFFu);
}

TEST_F(X11BackendTest, AHotKeyPressedAnywhereArrivesAsWmHotkeyAndATakenOneIsRefused)
{
    constexpr unsigned kCtrlAlt = MOD_CONTROL | MOD_ALT;
    // Another program holds Ctrl+Alt+J: a child process with a connection of its own.
    int answer[2];
    int release[2];
    ASSERT_EQ(pipe(answer), 0);
    ASSERT_EQ(pipe(release), 0);
    // The child registers the key on a connection of its own and sends the result through answer.
    // It then blocks on release, so its grab lasts until the parent writes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingProc childProc;
        std::unique_ptr<Display> d = x11::windowSystem().openDisplay(nullptr);
        // A display that fails to open gives −1, which the parent's check for 0 reports.
        const int result = d ? d->createWindow({}, &childProc)->registerHotKey(1, kCtrlAlt, 'J') : -1;
        char done = 0;
        if (write(answer[1], &result, sizeof result) != sizeof result || read(release[0], &done, 1) < 0)
            _exit(2);
        _exit(0);
    }
    int childResult = -1;
    // The read blocks until the child has registered, so the refusal below is tested while the
    // grab is held.
    ASSERT_EQ(read(answer[0], &childResult, sizeof childResult), static_cast<ssize_t>(sizeof childResult));
    ASSERT_EQ(childResult, 0);

    RecordingProc& p = proc({WM_HOTKEY});
    NativeWindow* window = open(p, Rect::fromSize(100, 100, 200, 100));
    EXPECT_EQ(window->registerHotKey(2, kCtrlAlt, 'J'), kErrorHotKeyAlreadyRegistered);
    const char done = 1;
    ASSERT_EQ(write(release[1], &done, 1), 1);
    int status = 0;
    // Waiting for the child's exit means its connection is closed, and with it its grab, before
    // the key is registered again.
    waitpid(child, &status, 0);
    close(answer[0]);
    close(answer[1]);
    close(release[0]);
    close(release[1]);
    // Let go by the other program, the key can be had.
    EXPECT_EQ(window->registerHotKey(2, kCtrlAlt, 'J'), 0);

    ASSERT_EQ(window->registerHotKey(7, kCtrlAlt | MOD_NOREPEAT, 'H'), 0);
    // Wherever the keyboard is, and with Num Lock on as well as off.
    xdotool("key ctrl+alt+h Num_Lock ctrl+alt+h Num_Lock");
    // Two presses, the second with Num Lock on, must both arrive, so the registration covers the
    // Num Lock modifier as well. Each one carries id 7 in wParam.
    ASSERT_TRUE(waitFor([&] { return p.of(WM_HOTKEY).size() == 2; }));
    for (const auto& r : p.of(WM_HOTKEY)) {
        EXPECT_EQ(r.wParam, 7u);
        EXPECT_EQ(r.lParam, makeLParam(static_cast<int>(kCtrlAlt), 'H'));
    }
    // The same key again, from this program, is refused as the system refuses it.
    EXPECT_EQ(window->registerHotKey(8, kCtrlAlt, 'H'), kErrorHotKeyAlreadyRegistered);
}

TEST_F(X11BackendTest, OneCopyHoldsTheClaimAndAnotherHandsItAMessageWithTheUsersTime)
{
    constexpr unsigned kHandOver = WM_USER + 3;
    constexpr unsigned kNotAccepted = WM_USER + 1;
    // Only kHandOver is let through from other processes. kNotAccepted is not, which the refusal
    // checked below shows.
    acceptFromOtherProcesses(kHandOver);
    RecordingProc& p = proc({kHandOver, kNotAccepted});
    NativeWindow* first = open(p, Rect::fromSize(100, 100, 200, 100));
    first->show(SW_HIDE);  // a copy hidden in the tray holds it as well
    // 0 means no other window held the claim, so this window now holds it.
    ASSERT_EQ(display->claimRunningCopy(*first, false), 0u);
    ASSERT_EQ(display->claimRunningCopy(*first, false), 0u) << "claiming again keeps it";

    // A second connection stands in for the other copy of the program.
    struct Outcome {
        // Each default differs from the expected result, so a thread that never ran a step fails
        // the checks.
        ForeignWindow holder = 0;
        bool handed = false;
        bool refused = true;
        ForeignWindow afterTakeOver = 1;
        ForeignWindow second = 0;
    } outcome;
    std::atomic<bool> done{false};
    std::atomic<bool> checked{false};
    std::thread other([&] {
        RecordingProc quiet;  // outlives the display, which ends its window
        std::unique_ptr<Display> d = x11::windowSystem().openDisplay(nullptr);
        WindowParams params;
        NativeWindow* own = d->createWindow(params, &quiet);
        outcome.holder = d->claimRunningCopy(*own, false);
        // 4242 and 0xFEDCBA98 are the two numbers passed. The top bit set in the second checks
        // that all 32 bits arrive unchanged in lParam.
        outcome.handed = d->sendToProcessWindow(outcome.holder, kHandOver, 3000, 4242, 0xFEDCBA98u);
        outcome.refused = !d->sendToProcessWindow(outcome.holder, kNotAccepted, 3000, 0, 0);
        // A copy whose first did not answer takes the place over.
        outcome.afterTakeOver = d->claimRunningCopy(*own, true);
        outcome.second = x11::nativeHandle(*own);
        done = true;
        // The claim lasts while the connection does.
        while (!checked.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // This display's loop runs while the thread works, because the hand-over is answered by the
    // first copy's loop. The next test shows a send failing when that loop is not served.
    const bool finished = waitFor([&] { return done.load(); }, 15000);
    // The other copy holds the place now...
    const ForeignWindow holderNow = display->claimRunningCopy(*first, false);
    // checked is set only after the main display has asked, so the other connection still held the
    // claim when it asked.
    checked = true;
    other.join();
    // Assertions come after the join, so the thread is never left joinable.
    ASSERT_TRUE(finished);
    EXPECT_EQ(holderNow, outcome.second);
    EXPECT_EQ(outcome.holder, x11::nativeHandle(*first));
    EXPECT_TRUE(outcome.handed);
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.afterTakeOver, 0u);
    ASSERT_EQ(p.of(kHandOver).size(), 1u);
    // The two numbers another process passes: the user's time stamp, and the sender's detail
    // (all of its 32 bits).
    EXPECT_EQ(p.of(kHandOver)[0].wParam, 4242u);
    EXPECT_EQ(p.of(kHandOver)[0].lParam, static_cast<LParam>(0xFEDCBA98u));
    EXPECT_TRUE(p.of(kNotAccepted).empty());
    // ...until it ends: its claim ends with its connection.
    settle();
    // 0 again: the claim ended when the other connection closed.
    EXPECT_EQ(display->claimRunningCopy(*first, false), 0u);
}

TEST_F(X11BackendTest, AHandOverToACopyThatDoesNotAnswerGivesUpInTime)
{
    constexpr unsigned kHandOver = WM_USER + 3;
    acceptFromOtherProcesses(kHandOver);
    RecordingProc& p = proc({kHandOver});
    NativeWindow* first = open(p, Rect::fromSize(100, 100, 200, 100));
    ASSERT_EQ(display->claimRunningCopy(*first, false), 0u);
    // This thread does not serve its loop meanwhile: the first copy is hung.
    std::unique_ptr<Display> d;
    bool handed = true;
    long long tookMs = 0;
    std::thread other([&] {
        d = x11::windowSystem().openDisplay(nullptr);
        const auto start = std::chrono::steady_clock::now();
        // A 500 ms limit with nobody serving the first copy. The expected 450 ms to 3 s shows the
        // send gives up near its limit rather than hanging. d is reset inside the thread, so the
        // connection closes on the thread that used it.
        handed = d->sendToProcessWindow(x11::nativeHandle(*first), kHandOver, 500, 0, 0);
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        d.reset();
    });
    other.join();
    EXPECT_FALSE(handed);
    EXPECT_GE(tookMs, 450);
    EXPECT_LT(tookMs, 3000);
}

TEST_F(X11BackendTest, TheTrayIconDocksTakesClicksAndComesBackWithANewTray)
{
    constexpr unsigned kTrayMessage = WM_USER + 2;
    RecordingProc& p = proc({kTrayMessage});
    NativeWindow* window = open(p, Rect::fromSize(100, 100, 200, 100));
    // Counts tray messages by their lParam, which carries the mouse message or the tray host event
    // being reported.
    const auto reports = [&](LParam what) {
        std::size_t count = 0;
        for (const auto& r : p.of(kTrayMessage))
            count += r.lParam == what ? 1 : 0;
        return count;
    };
    // Without a tray the window hears so at once.
    std::unique_ptr<TrayIcon> icon = display->createTrayIcon(*window, kTrayMessage);
    ASSERT_NE(icon, nullptr);
    Icon red;
    red.width = red.height = 32;
    red.pixels.assign(32 * 32, 0xFFE02020u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 8; ++x)
            red.pixels[static_cast<std::size_t>(y) * 32 + x] = 0;  // a transparent band shows the tray
    }
    icon->setIcons({red});
    icon->setTitle("Ostrel test");
    icon->show(true);
    // With no tray, one kTrayHostGone comes soon after the icon is shown.
    ASSERT_TRUE(waitFor([&] { return reports(kTrayHostGone) == 1; }));

    {
        // Scoped so that destroying the tray closes its connection, which the restart check below
        // depends on.
        auto tray = std::make_unique<s::testing::TestTrayManager>();
        ASSERT_TRUE(tray->running());
        ASSERT_TRUE(waitFor([&] { return reports(kTrayHostAvailable) == 1 && tray->docked().size() == 1; }));
        settle();
        Image shot;
        std::string error;
        ASSERT_TRUE(s::testing::captureWindow(tray->panel(), &shot, &error)) << error;
        // Scaled from 32 to 24 pixels, the 8-pixel band becomes 6. So x = 2 shows the panel
        // colour, x = 12 the red, and x = 40, past the 24-pixel icon, the panel again.
        EXPECT_EQ(shot.at(12, 15), 0xE02020u) << "the icon, scaled to the tray's 24 pixels";
        EXPECT_EQ(shot.at(2, 15), 0x3366AAu) << "the tray through the transparent band";
        EXPECT_EQ(shot.at(40, 15), 0x3366AAu) << "the tray beside the icon";

        // The icon's centre is (0 × 24 + 12, 1024 − 30 + 12) = (12, 1006).
        xdotool("mousemove --sync " + std::to_string(tray->iconCentreX(0)) + " " +
                std::to_string(tray->iconCentreY()) + " click 1 click 3 click 2");
        ASSERT_TRUE(waitFor([&] { return reports(WM_MBUTTONDOWN) == 1; }));
        EXPECT_EQ(reports(WM_LBUTTONDOWN), 1u);
        EXPECT_EQ(reports(WM_RBUTTONDOWN), 1u);
        // The press tells where the pointer is, for the tray menu.
        EXPECT_EQ(display->cursorPos(), (Point{tray->iconCentreX(0), tray->iconCentreY()}));
    }
    // The tray restarts: gone, then the new one takes the icon again.
    ASSERT_TRUE(waitFor([&] { return reports(kTrayHostGone) == 2; }));
    auto tray = std::make_unique<s::testing::TestTrayManager>();
    // The new tray docks the icon without it being shown again.
    ASSERT_TRUE(waitFor([&] { return reports(kTrayHostAvailable) == 2 && tray->docked().size() == 1; }));
    // Taken out: the tray's embedded window goes.
    const unsigned long docked = tray->docked()[0];
    icon->show(false);
    settle();
    std::string info;
    // stderr is merged into the output, because that is where xwininfo reports a missing window.
    s::testing::runCommand("xwininfo -id " + std::to_string(docked) + " 2>&1", &info);
    EXPECT_NE(info.find("No such window"), std::string::npos) << info;
}

TEST_F(X11BackendTest, AnActivationAsksTheWindowManagerWithTheUsersTime)
{
    RecordingProc& p = proc();
    NativeWindow* window = open(p, Rect::fromSize(100, 100, 200, 100));
    s::testing::TestWindowManager manager;
    ASSERT_TRUE(manager.running());
    // The manager starts after the window is open, so the wait is until the backend notices that a
    // manager has appeared.
    ASSERT_TRUE(waitFor([&] { return x11::hasWindowManager(*display); }));
    // A click on a tray icon or a second copy's start: that time goes with the request.
    window->noteUserTime(0x7FFFFF00u);
    window->activate();
    ASSERT_TRUE(waitFor([&] { return manager.activations().size() == 1; }));
    auto activation = manager.activations()[0];
    EXPECT_EQ(activation.window, x11::nativeHandle(*window));
    EXPECT_EQ(activation.source, 1);
    EXPECT_EQ(activation.time, 0x7FFFFF00u);
    // An older time counts for nothing: the latest user action stays the one answered.
    window->noteUserTime(0x10u);
    window->activate();
    ASSERT_TRUE(waitFor([&] { return manager.activations().size() == 2; }));
    // The earlier time is kept, so the second request again carries 0x7FFFFF00.
    EXPECT_EQ(manager.activations()[1].time, 0x7FFFFF00u);
}

TEST_F(X11BackendTest, AMoveNotifiedBeforeTheManagerWrappedTheWindowIsReadOnTheRoot)
{
    // LatePlacement frames start at the screen's corner and stay there until placeFrames().
    s::testing::TestWindowManager manager(s::testing::TestWindowManager::Framing::LatePlacement);
    ASSERT_TRUE(manager.running());
    ASSERT_TRUE(waitFor([&] { return x11::hasWindowManager(*display); }));
    RecordingProc& p = proc();
    WindowParams params;
    params.bounds = Rect::fromSize(100, 100, 200, 100);
    NativeWindow* window = display->createWindow(params, &p);
    ASSERT_NE(window, nullptr);
    // open() is not used here, because the move has to be made before the loop has read anything.
    window->setTimer(kTickTimer, 20);
    // Moved and shown before the loop reads anything: the move's notification is read after the
    // wrapping, while the frame is still at the corner.
    window->setBounds(Rect::fromSize(300, 200, 200, 100), 0);
    window->show(SW_SHOW);
    settle();
    // The frame is at the corner, yet the bounds still read (300, 200).
    EXPECT_EQ(window->bounds(), Rect::fromSize(300, 200, 200, 100));
    manager.placeFrames();
    settle();
    // Moving the frame silently changes neither the bounds nor the server's absolute position.
    EXPECT_EQ(window->bounds(), Rect::fromSize(300, 200, 200, 100));
    EXPECT_EQ(placeOnServer(*window), (Point{300, 200}));
}

TEST_F(X11BackendTest, APointerEventTellsAWrappedWindowWhereItsManagerPutItUnannounced)
{
    s::testing::TestWindowManager manager(s::testing::TestWindowManager::Framing::LatePlacementAfterAMoveInside);
    ASSERT_TRUE(manager.running());
    ASSERT_TRUE(waitFor([&] { return x11::hasWindowManager(*display); }));
    RecordingProc& p = proc({WM_LBUTTONDOWN});
    NativeWindow* window = open(p, Rect::fromSize(300, 200, 200, 100));
    // The window's last notification came while its frame was at the corner.
    ASSERT_TRUE(waitFor([&] { return window->bounds().left == 0; })) << window->bounds().left;
    manager.placeFrames();
    settle();
    // The click is the first the window hears of its place: it still lands where it was made.
    xdotool("mousemove --sync 350 230 click 1");
    ASSERT_TRUE(waitFor([&] { return !p.of(WM_LBUTTONDOWN).empty(); }));
    // A click at screen (350, 230) on a window at (300, 200) gives (50, 30). That point and the
    // restored bounds show the position came from the pointer event rather than from the stale
    // notification.
    EXPECT_EQ(p.of(WM_LBUTTONDOWN)[0].point(), (Point{50, 30}));
    EXPECT_EQ(window->bounds(), Rect::fromSize(300, 200, 200, 100));
}

TEST_F(X11BackendTest, DraggingTheCaptionMovesTheWindowWithoutAWindowManager)
{
    RecordingProc& p = proc({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, WM_NCLBUTTONUP});
    p.handler = [](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        // Every point of the client area reports itself as caption, so a press anywhere starts a
        // move.
        if (code == WM_NCHITTEST)
            return HTCAPTION;
        return std::nullopt;
    };
    NativeWindow* window = open(p, Rect::fromSize(100, 100, 200, 100));
    // The pointer goes from (150, 110) to (250, 170), a move of (+100, +60), which takes the
    // window from (100, 100) to (200, 160).
    xdotool("mousemove --sync 150 110 mousedown 1 mousemove --sync 180 130 mousemove --sync 250 170 mouseup 1");
    ASSERT_TRUE(waitFor([&] { return !p.of(WM_EXITSIZEMOVE).empty(); }));
    settle();
    EXPECT_EQ(window->bounds(), Rect::fromSize(200, 160, 200, 100));
    EXPECT_EQ(placeOnServer(*window), (Point{200, 160}));
}

TEST_F(X11BackendTest, TheDesktopAnswersScreenAndSettings)
{
    EXPECT_EQ(display->virtualScreen(), Rect::fromSize(0, 0, 1280, 1024));
    // With no manager, the work area is the whole 1280 × 1024 screen.
    EXPECT_EQ(display->workArea(Rect::fromSize(10, 10, 100, 100)), Rect::fromSize(0, 0, 1280, 1024));
    EXPECT_GE(display->dpi(), 48.0);
    EXPECT_GT(display->doubleClickTime(), 0);
}

}  // namespace

namespace {

// Another program reading the clipboard (xclip), while this display serves it.
std::string readClipboardWhileServing(Display& display)
{
    // xclip runs on another thread because this thread has to run the loop that answers its
    // request. timeout 10 ends it if no answer ever comes, and 2>&1 puts any error into the
    // compared text.
    std::future<std::string> read = std::async(std::launch::async, [] {
        std::string output;
        s::testing::runCommand("timeout 10 xclip -selection clipboard -o -t UTF8_STRING 2>&1", &output);
        return output;
    });
    // The zero wait checks whether the read has finished without blocking the loop.
    display.runUntil([&] { return read.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return read.get();
}

TEST_F(X11BackendTest, ClipboardServesItsTextSmallAndInSteps)
{
    RecordingProc& p = proc();
    NativeWindow* window = open(p, Rect::fromSize(10, 10, 100, 80));
    ASSERT_NE(window, nullptr);

    // A tab, a '+' and a UTF-8 é check that the bytes come through unchanged.
    const std::string small = "12:00:01\tCreate +\tcaf\xC3\xA9.txt\n";
    ASSERT_TRUE(display->offerClipboardText(window->id(), small));
    EXPECT_EQ(readClipboardWhileServing(*display), small);

    // Far beyond one request: the text goes in INCR steps, each when xclip asks for the next.
    std::string large;
    // Grows until it holds at least 3 MiB.
    for (int i = 0; large.size() < 3 * 1024 * 1024; ++i)
        large += "line " + std::to_string(i) + "\t/some/folder\n";
    ASSERT_TRUE(display->offerClipboardText(window->id(), large));
    EXPECT_EQ(readClipboardWhileServing(*display), large);

    // Once the owner is gone, nothing is offered any more.
    window->destroy();
    std::string output;
    // Once the window is destroyed, xclip finds nothing and exits non-zero. The output size is
    // printed only if it does not.
    EXPECT_NE(s::testing::runCommand("timeout 10 xclip -selection clipboard -o -t UTF8_STRING", &output), 0) << output.size();
}

}  // namespace

namespace {

// Keeps the text of every WM_TEXTINPUT and WM_CLIPBOARDTEXT (their records live only during
// the send).
struct TextLog {
    std::vector<std::string> typed;
    std::vector<std::optional<std::string>> pasted;

    void attach(RecordingProc& p)
    {
        // For WM_TEXTINPUT, lParam points to wParam bytes. For WM_CLIPBOARDTEXT, a non-zero wParam
        // means lParam points to a std::string, and 0 means no text. Returning 0 marks the message
        // handled, and nullopt leaves every other message alone.
        p.handler = [this](NativeWindow&, unsigned code, WParam wParam, LParam lParam) -> std::optional<LResult> {
            if (code == WM_TEXTINPUT)
                typed.emplace_back(reinterpret_cast<const char*>(lParam), static_cast<std::size_t>(wParam));
            else if (code == WM_CLIPBOARDTEXT && wParam != 0)
                pasted.emplace_back(*reinterpret_cast<const std::string*>(lParam));
            else if (code == WM_CLIPBOARDTEXT)
                pasted.emplace_back(std::nullopt);
            else
                return std::nullopt;
            return 0;
        };
    }
};

// The US international layout has dead keys; Right Alt composes.
void useDeadKeysAndCompose()
{
    std::string output;
    // Changes the server's keyboard layout, which later tests also see. Errors are merged into the
    // output shown on failure.
    ASSERT_EQ(s::testing::runCommand("setxkbmap -layout us -variant intl -option compose:ralt 2>&1", &output), 0) << output;
}

TEST_F(X11BackendTest, KeysGiveTextThroughTheInputMethodDeadKeysAndComposeIncluded)
{
    ASSERT_TRUE(x11::usesInputMethod(*display)) << "Xlib's own input method opens in every locale it knows";
    useDeadKeysAndCompose();
    RecordingProc& p = proc({WM_KEYDOWN, WM_TEXTINPUT});
    TextLog log;
    log.attach(p);
    NativeWindow* window = open(p, Rect::fromSize(100, 100, 200, 100));
    ASSERT_TRUE(window->isActive());

    // dead_acute then e gives é; Multi_key c = gives €; Multi_key o / gives ø. ctrl+a, alt+f,
    // BackSpace and Return give keys but no text.
    xdotool("key a shift+b dead_acute e Multi_key c equal Multi_key o slash ctrl+a alt+f BackSpace Return space");
    ASSERT_TRUE(waitFor([&] { return log.typed.size() >= 6; }));
    // After the six expected texts have arrived, settle() leaves time for any extra text, which
    // the equality check would then show.
    settle();
    EXPECT_EQ(log.typed, (std::vector<std::string>{"a", "B", "\xC3\xA9", "\xE2\x82\xAC", "\xC3\xB8", " "}))
        << "é from a dead key, € and ø composed; no text with Ctrl or Alt, none for Backspace or Enter";
    // The keys themselves still come, those of a composition excepted (the input method took them).
    std::vector<WParam> keys;
    for (const auto& r : p.of(WM_KEYDOWN))
        keys.push_back(r.wParam);
    EXPECT_NE(std::find(keys.begin(), keys.end(), WParam{VK_BACK}), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), WParam{VK_RETURN}), keys.end());
    EXPECT_EQ(std::count(keys.begin(), keys.end(), WParam{'C'}), 0) << "c was part of a composition";
}

TEST_F(X11BackendTest, WithoutAnInputMethodKeysStillGiveText)
{
    x11::closeInputMethod(*display);
    ASSERT_FALSE(x11::usesInputMethod(*display));
    useDeadKeysAndCompose();
    RecordingProc& p = proc({WM_KEYDOWN, WM_TEXTINPUT});
    TextLog log;
    log.attach(p);
    open(p, Rect::fromSize(100, 100, 200, 100));

    // Eight keys go down: a, Shift, b, 1, e, Ctrl, a and space, but not the dead key. Five texts
    // come out: a, B, 1, e and a space, with no text for ctrl+a.
    xdotool("key a shift+b 1 dead_acute e ctrl+a space");
    ASSERT_TRUE(waitFor([&] { return log.typed.size() >= 5; }));
    settle();
    EXPECT_EQ(log.typed, (std::vector<std::string>{"a", "B", "1", "e", " "})) << "no composition without a method";
    EXPECT_EQ(p.of(WM_KEYDOWN).size(), 8u) << "every key but the dead one";
}

TEST_F(X11BackendTest, TheClipboardsTextArrivesLaterWhileTheLoopRuns)
{
    RecordingProc& p = proc({WM_CLIPBOARDTEXT});
    TextLog log;
    log.attach(p);
    NativeWindow* window = open(p, Rect::fromSize(10, 10, 100, 80));
    const std::string folder = ::testing::TempDir();

    // Nobody holds it: an answer without text.
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    EXPECT_TRUE(log.pasted.empty()) << "never before the request returns";
    ASSERT_TRUE(waitFor([&] { return log.pasted.size() == 1; }));
    EXPECT_EQ(log.pasted[0], std::nullopt);

    // Another program's UTF-8 text.
    const std::string small = folder + "ostrel-clip-small.txt";
    ASSERT_EQ(s::testing::runCommand("printf 'caf\\303\\251 \\342\\202\\254 path/file' > " + small), 0);
    ASSERT_TRUE(s::testing::offerClipboardWithXclip(small));
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    // Two requests made before the loop runs both receive the same text.
    ASSERT_TRUE(display->requestClipboardText(window->id())) << "a second paste joins the first";
    ASSERT_TRUE(waitFor([&] { return log.pasted.size() == 3; }));
    EXPECT_EQ(log.pasted[1], std::optional<std::string>("caf\xC3\xA9 \xE2\x82\xAC path/file"));
    EXPECT_EQ(log.pasted[2], log.pasted[1]);

    // Only Latin-1 on offer: taken and turned into UTF-8.
    const std::string latin = folder + "ostrel-clip-latin.txt";
    // A single Latin-1 é byte offered only as STRING arrives as the two-byte UTF-8 é.
    ASSERT_EQ(s::testing::runCommand("printf 'caf\\351' > " + latin), 0);
    ASSERT_TRUE(s::testing::offerClipboardWithXclip(latin, "STRING"));
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    ASSERT_TRUE(waitFor([&] { return log.pasted.size() == 4; }));
    EXPECT_EQ(log.pasted[3], std::optional<std::string>("caf\xC3\xA9"));

    // Three megabytes of euro signs come in INCR steps and are cut at the limit, at a character.
    const std::string large = folder + "ostrel-clip-large.txt";
    // 3 000 000 x characters, each turned into the three-byte €, make 9 000 000 bytes, more than
    // the limit.
    ASSERT_EQ(s::testing::runCommand("head -c 3000000 /dev/zero | tr '\\0' 'x' | sed 's/x/\\xe2\\x82\\xac/g' > " + large), 0);
    ASSERT_TRUE(s::testing::offerClipboardWithXclip(large));
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    ASSERT_TRUE(waitFor([&] { return log.pasted.size() == 5; }, 20000));
    ASSERT_TRUE(log.pasted[4].has_value());
    // Every character is 3 bytes, so a cut at a character boundary leaves kMaxClipboardText
    // rounded down to a multiple of 3, ending in a whole €.
    const std::size_t whole = Display::kMaxClipboardText / 3 * 3;
    EXPECT_EQ(log.pasted[4]->size(), whole);
    EXPECT_EQ(log.pasted[4]->substr(whole - 3), "\xE2\x82\xAC");

    // The window's own text comes back the same way.
    ASSERT_TRUE(display->offerClipboardText(window->id(), "own text"));
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    ASSERT_TRUE(waitFor([&] { return log.pasted.size() == 6; }));
    EXPECT_EQ(log.pasted[5], std::optional<std::string>("own text"));

    // A large text of its own comes in INCR steps through this very loop, and the window still
    // hears its keys afterwards: its events were left as they were for the transfer.
    const std::string own(700 * 1024, 'q');
    ASSERT_TRUE(display->offerClipboardText(window->id(), own));
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    ASSERT_TRUE(waitFor([&] { return log.pasted.size() == 7; }, 20000));
    EXPECT_EQ(log.pasted[6], std::optional<std::string>(own));
    xdotool("key x");
    EXPECT_TRUE(waitFor([&] { return !log.typed.empty(); })) << "the window's keys still arrive";
}

TEST_F(X11BackendTest, AClipboardOwnerThatNeverAnswersEndsTheRequestAfterAWhile)
{
    RecordingProc& p = proc({WM_CLIPBOARDTEXT, WM_TIMER});
    TextLog log;
    log.attach(p);
    NativeWindow* window = open(p, Rect::fromSize(10, 10, 100, 80));
    // The owner takes CLIPBOARD after the window is open, so the request goes to an owner that
    // never answers.
    s::testing::SilentClipboardOwner owner;
    ASSERT_TRUE(owner.running());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    // The loop goes on meanwhile: the window's timer keeps ticking.
    ASSERT_TRUE(waitFor([&] { return !log.pasted.empty(); }, 15000));
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(log.pasted[0], std::nullopt);
    // At least 4.5 s, somewhat less than the reader's 5 s wait for an owner.
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    // At 20 ms per tick, 4.5 s gives about 225 ticks, so more than 50 shows the loop kept going
    // while the request was open.
    EXPECT_GT(p.of(WM_TIMER).size(), 50u) << "the loop never waited for the owner";

    // A window that goes while its request is open hears nothing, and nothing else does either,
    // also when the owner's time would have run out.
    RecordingProc& q = proc({WM_CLIPBOARDTEXT});
    TextLog other;
    other.attach(q);
    open(q, Rect::fromSize(200, 10, 100, 80));
    // The request is made for the first window, which is destroyed before any answer can come.
    ASSERT_TRUE(display->requestClipboardText(window->id()));
    window->destroy();
    waitFor([] { return false; }, 5500);  // the reader waits 5 s for an owner
    // Still the single answer from before, so the destroyed window's request produced no message
    // at all.
    EXPECT_EQ(log.pasted.size(), 1u);
    EXPECT_TRUE(other.pasted.empty());
}

}  // namespace
