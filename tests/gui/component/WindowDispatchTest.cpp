#include "ToolkitTesting.h"
#include "gui/component/HotKeyAtoms.h"
#include "gui/component/IFrameHook.h"
#include "gui/component/IPopupMenu.h"
#include "gui/component/PrivateMessages.h"
#include "gui/dialog/MessageBoxDialog.h"
#include "gui/win/UIThread.h"
#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using namespace s::platform;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::gui::testing::Sized;
namespace hl = s::platform::headless;

// A menu that records what the window asks of it.
class FakeMenu final : public IPopupMenu {
public:
    explicit FakeMenu(std::vector<std::int32_t> owned, std::vector<std::string>* log = nullptr, std::string name = {})
        : m_owned(std::move(owned)), m_log(log), m_name(std::move(name))
    {
    }
    bool ownsCommand(std::int32_t id) const override
    {
        return std::find(m_owned.begin(), m_owned.end(), id) != m_owned.end();
    }
    void dispatchCommand(std::int32_t id) override
    {
        m_command = id;
        if (m_log != nullptr)
            m_log->push_back(m_name + ":" + std::to_string(id));
    }
    std::int32_t getCommand() const override { return m_command; }
    void addListener(s::gui::events::IEventListener*) override {}
    std::int32_t showBelow(int x, int y, IComponent* owner) override
    {
        shownAt.push_back({x, y});
        shownFor = owner;
        return -1;
    }
    std::int32_t showAbove(int x, int y, IComponent* owner) override { return showBelow(x, y, owner); }
    void recycle() override { ++recycled; }
    void reset() override {}

    std::vector<Point> shownAt;
    IComponent* shownFor = nullptr;
    int recycled = 0;

private:
    std::vector<std::int32_t> m_owned;
    std::vector<std::string>* m_log;
    std::string m_name;
    std::int32_t m_command = -1;
};

// A frame hook that records what it hears and takes the messages it is told to take.
class FakeHook final : public IFrameHook {
public:
    explicit FakeHook(std::vector<unsigned> taken = {}) : m_taken(std::move(taken)) {}
    bool frameMessage(unsigned code, WParam wParam, LParam, LResult* result) override
    {
        heard.push_back(code);
        if (code == WM_COMMAND)
            commands.push_back(static_cast<int>(wParam));
        *result = 7;
        return std::find(m_taken.begin(), m_taken.end(), code) != m_taken.end();
    }
    std::vector<unsigned> heard;
    std::vector<int> commands;

private:
    std::vector<unsigned> m_taken;
};

Point at(Window& window, int x, int y)
{
    return {window.getX() + x, window.getY() + y};
}

class WindowDispatchTest : public HeadlessDesk {
protected:
    // The tests' listeners end with each test, before the windows: they leave the windows first.
    void TearDown() override
    {
        for (Window* window : m_opened) {
            window->clearListeners();
            window->setMenuBar(nullptr);
            window->setContextMenu(nullptr, false);
        }
        HeadlessDesk::TearDown();
    }

    // A window with a skin-less frame at (100, 100), 300 × 200, without client edge.
    Window* open()
    {
        Window* window = openWindow(Rect::fromSize(100, 100, 300, 200));
        window->setClientEdge(false);
        pump();
        m_opened.push_back(window);
        return window;
    }
    std::vector<Window*> m_opened;

    static LResult hitAt(Window& window, int x, int y)
    {
        return window.getNativeWindow()->send(WM_NCHITTEST, 0, makeLParam(window.getX() + x, window.getY() + y));
    }
};

// Each family hears its code from the native message that makes it, in registration order, a
// listener added during the notification included.
TEST_F(WindowDispatchTest, NativeMessagesReachEveryFamilyWithItsCode)
{
    struct Case {
        const char* what;
        void (WindowListeners::*add)(s::gui::events::IEventListener*);
        int code;
        std::function<void(Display&, Window&)> cause;
    };
    const auto send = [](unsigned code, WParam w = 0, LParam l = 0) {
        return [=](Display&, Window& window) { window.getNativeWindow()->send(code, w, l); };
    };
    const Case cases[] = {
        {"close", &WindowListeners::addCloseListener, 1, send(WM_CLOSE)},
        {"event", &WindowListeners::addEventListener, 2,
         [](Display&, Window& w) { w.sendEvent("UpdateStatusBarLabel", "busy"); }},
        {"right press", &WindowListeners::addRightButtonDownListener, 3,
         [](Display& d, Window& w) { hl::pressButton(d, 2, at(w, 50, 50)); }},
        {"size state", &WindowListeners::addSizeStateListener, 4,
         [](Display&, Window& w) { w.getNativeWindow()->setBounds(Rect::fromSize(100, 100, 320, 200)); }},
        {"left press", &WindowListeners::addLeftButtonDownListener, 5,
         [](Display& d, Window& w) { hl::pressButton(d, 1, at(w, 50, 50)); }},
        {"activated", &WindowListeners::addActivatedListener, 6, send(WM_ACTIVATE, WA_ACTIVE)},
        {"deactivated", &WindowListeners::addDeactivatedListener, 7, send(WM_ACTIVATE, WA_INACTIVE)},
        {"middle press", &WindowListeners::addMiddleButtonListener, 9,
         [](Display& d, Window& w) { hl::pressButton(d, 3, at(w, 50, 50)); }},
        {"position changing", &WindowListeners::addPositionChangingListener, 10,
         [](Display&, Window& w) { w.getNativeWindow()->setBounds(Rect::fromSize(90, 100, 300, 200)); }},
        {"moved", &WindowListeners::addMovedListener, 11,
         [](Display&, Window& w) { w.getNativeWindow()->setBounds(Rect::fromSize(90, 100, 300, 200)); }},
        {"key", &WindowListeners::addKeyListener, 12,
         [](Display& d, Window&) { hl::pressKey(d, 'K'); }},
        {"mouse move", &WindowListeners::addMouseMoveListener, 13,
         [](Display& d, Window& w) { hl::movePointer(d, at(w, 60, 60)); }},
        {"second message", &WindowListeners::addSecondMessageListener, 15, send(msg::kSecondMessage)},
        {"double click", &WindowListeners::addDoubleClickListener, 16,
         [](Display& d, Window& w) {
             hl::click(d, 1, at(w, 50, 50));
             hl::click(d, 1, at(w, 50, 50));
         }},
        {"restored", &WindowListeners::addRestoredListener, 21,
         [](Display&, Window& w) { w.getNativeWindow()->setBounds(Rect::fromSize(100, 100, 320, 200)); }},
        {"hot key", &WindowListeners::addHotKeyListener, 23, send(WM_HOTKEY, 0xC001)},
        {"right release", &WindowListeners::addRightButtonUpListener, 24,
         [](Display& d, Window& w) { hl::click(d, 2, at(w, 50, 50)); }},
        {"left release", &WindowListeners::addLeftButtonUpListener, 25,
         [](Display& d, Window& w) { hl::click(d, 1, at(w, 50, 50)); }},
        {"timer", &WindowListeners::addTimerListener, 26, send(WM_TIMER, 10'007)},
    };
    for (const Case& c : cases) {
        Window* window = open();
        window->getNativeWindow()->activate();
        EventLog first;
        EventLog late;
        struct Appender final : s::gui::events::IEventListener {
            Window* window = nullptr;
            void (WindowListeners::*add)(s::gui::events::IEventListener*) = nullptr;
            s::gui::events::IEventListener* late = nullptr;
            int onEvent(s::base::IObject*, int) override
            {
                if (late != nullptr)
                    (window->*add)(std::exchange(late, nullptr));
                return 0;
            }
        } appender;
        appender.window = window;
        appender.add = c.add;
        appender.late = &late;
        (window->*c.add)(&first);
        (window->*c.add)(&appender);
        c.cause(*display, *window);
        pump();
        ASSERT_FALSE(first.codes().empty()) << c.what;
        EXPECT_EQ(first.codes().front(), c.code) << c.what;
        EXPECT_EQ(first.events().front().first, static_cast<s::base::IObject*>(window)) << c.what;
        ASSERT_FALSE(late.codes().empty()) << c.what << ": the listener added while it was told";
        EXPECT_EQ(late.codes().front(), c.code) << c.what;
        hl::releaseButton(*display, 1, at(*window, 50, 50));
        pump();
        window->clearListeners();
    }
}

TEST_F(WindowDispatchTest, LanguageWheelSizingAndCaptureEndFamilies)
{
    Window* window = open();
    EventLog log;
    window->addLanguageListener(&log);
    window->addWheelListener(&log);
    window->addSizingListener(&log);
    window->addCaptureEndListener(&log);

    auto localizer = s::gui::testing::makeLocalizer({{"eng", "English", {}}, {"ger", "German", {}}});
    window->bindLocalizer(localizer.get());
    localizer->selectLanguageByName("German");
    // Over the empty window no child takes the turn: the wheel listeners get the lines, signed.
    hl::turnWheel(*display, -1, at(*window, 50, 50));
    pump();
    EXPECT_EQ(window->getWheelLines(), -3);
    Rect rect = Rect::fromSize(100, 100, 300, 200);
    window->getNativeWindow()->send(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LParam>(&rect));
    EXPECT_TRUE(window->isSizingLeft());
    window->captureMouse();
    hl::movePointer(*display, {7, 9});
    pump();
    display->releaseCapture();
    pump();
    EXPECT_EQ(log.codes(), (std::vector<int>{20, 14, 8, 17}));
    EXPECT_EQ(window->getCaptureEndX(), 7);
    EXPECT_EQ(window->getCaptureEndY(), 9);
    window->bindLocalizer(nullptr);
}

// The menu bar first, then the context menu, then the frame hook; an id none owns is left alone.
TEST_F(WindowDispatchTest, CommandsGoToTheFirstMenuThatOwnsThem)
{
    Window* window = open();
    std::vector<std::string> log;
    FakeMenu bar({1, 2}, &log, "bar");
    FakeMenu context({3, 4, 1}, &log, "context");
    FakeHook hook;
    window->setMenuBar(&bar);
    window->setContextMenu(&context, false);
    window->setFrameHook(&hook);
    for (int id : {1, 2, 3, 4, 5})
        window->getNativeWindow()->send(WM_COMMAND, static_cast<WParam>(id));
    // Not a menu's command: a notification's high word.
    window->getNativeWindow()->send(WM_COMMAND, 0x10004);
    window->setFrameHook(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"bar:1", "bar:2", "context:3", "context:4"}));
    EXPECT_EQ(hook.commands, (std::vector<int>{5, 0x10004}));
    window->setContextMenu(nullptr, false);
    EXPECT_EQ(context.recycled, 0);

    // An owned context menu goes back to its pool when replaced.
    FakeMenu owned({9});
    window->setContextMenu(&owned, true);
    window->setContextMenu(nullptr, false);
    EXPECT_EQ(owned.recycled, 1);
}

// A right press on the window itself: code 3, then code 19, then the menu at the pointer, owned
// by the window; with easy drag on, the right button still reaches the client area.
TEST_F(WindowDispatchTest, ARightPressOpensTheContextMenuAtThePointer)
{
    Window* window = open();
    window->setEasyDrag(true);
    FakeMenu menu({100});
    window->setContextMenu(&menu, false);
    EventLog log;
    window->addRightButtonDownListener(&log);
    window->addContextMenuListener(&log);
    EXPECT_EQ(hitAt(*window, 150, 100), HTCAPTION);
    hl::pressButton(*display, 2, at(*window, 150, 100));
    pump();
    EXPECT_EQ(log.codes(), (std::vector<int>{3, 19}));
    EXPECT_EQ(menu.shownAt, (std::vector<Point>{at(*window, 150, 100)}));
    EXPECT_EQ(menu.shownFor, window);
    hl::releaseButton(*display, 2, at(*window, 150, 100));

    // The keyboard opens it too: the Menu key, and Shift+F10.
    hl::movePointer(*display, at(*window, 20, 30));
    hl::pressKey(*display, VK_APPS);
    hl::pressKey(*display, VK_LSHIFT);
    hl::pressKey(*display, VK_F10);
    hl::releaseKey(*display, VK_LSHIFT);
    pump();
    EXPECT_EQ(menu.shownAt.size(), 3u);
    EXPECT_EQ(menu.shownAt.back(), at(*window, 20, 30));
    window->setContextMenu(nullptr, false);
}

// The borders of a window with a drawer, 300 by 200, and easy drag inside them.
TEST_F(WindowDispatchTest, BordersAndCornersAnswerTheirHitCodes)
{
    Window* window = open();
    struct Case {
        int x, y;
        LResult hit;
    };
    const Case cases[] = {
        {297, 100, HTRIGHT}, {297, 10, HTTOPRIGHT},   {297, 190, HTBOTTOMRIGHT}, {2, 2, HTTOPLEFT},
        {100, 198, HTBOTTOM}, {150, 2, HTTOP},        {2, 100, HTLEFT},          {10, 198, HTBOTTOMLEFT},
        {280, 198, HTBOTTOMRIGHT}, {280, 2, HTTOPRIGHT}, {100, 100, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hitAt(*window, c.x, c.y), c.hit) << c.x << "," << c.y;
    window->setEasyDrag(true);
    EXPECT_EQ(hitAt(*window, 100, 100), HTCAPTION);
    EXPECT_EQ(hitAt(*window, 297, 100), HTRIGHT);
    // A component on the border keeps its point; a window that cannot be sized has no borders.
    Sized* corner = new Sized(0, 0, 0, 0);
    corner->opaque = true;
    corner->setFixed(300, 200);
    window->add(corner);
    pump();
    EXPECT_EQ(hitAt(*window, 297, 100), HTCLIENT);
    window->remove(corner, true);
    window->setResizable(false);
    EXPECT_EQ(hitAt(*window, 297, 100), HTCAPTION);
}

// A drag on a border resizes a window the desktop does not size (no window manager), within the
// sizing limits; the sizing listeners hear every step, and no left-press listener hears the press.
TEST_F(WindowDispatchTest, ABorderDragResizesWithinTheLimits)
{
    Window* window = open();
    Sized* content = new Sized(180, 120, 180, 120);
    window->add(content);
    pump();
    EventLog log;
    window->addSizingListener(&log);
    window->addLeftButtonDownListener(&log);

    // Right edge: following the pointer, never narrower than the minimum width.
    hl::movePointer(*display, at(*window, 298, 100));
    hl::pressButton(*display, 1, at(*window, 298, 100));
    hl::movePointer(*display, at(*window, 338, 100));
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds(), Rect::fromSize(100, 100, 340, 200));
    EXPECT_EQ(hl::cursorOf(*window->getNativeWindow()), Cursor::SizeWE);
    hl::movePointer(*display, {150, 200});
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds(), Rect::fromSize(100, 100, 180, 200));
    // The edge stays at the limit until the pointer comes back to it, then keeps its distance
    // (it was pressed 2 pixels inside the edge).
    hl::movePointer(*display, {260, 200});
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds(), Rect::fromSize(100, 100, 180, 200));
    hl::movePointer(*display, {290, 200});
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds(), Rect::fromSize(100, 100, 192, 200));
    hl::releaseButton(*display, 1, {290, 200});
    pump();
    EXPECT_FALSE(window->getNativeWindow()->hasCapture());
    const std::vector<int> codes = log.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 5), 0) << "no left-press listener";
    EXPECT_GE(std::count(codes.begin(), codes.end(), 8), 3);

    // Left edge to the right past the minimum: the right edge stays, the left one at right - 180.
    const Rect before = window->getNativeWindow()->bounds();
    hl::movePointer(*display, {before.left + 1, 200});
    hl::pressButton(*display, 1, {before.left + 1, 200});
    hl::movePointer(*display, {before.left + 100, 200});
    hl::releaseButton(*display, 1, {before.left + 100, 200});
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds(), (Rect{before.right - 180, 100, before.right, 300}));

    // Bottom edge beyond the work area's height (1000): it stops at that height.
    const Rect now = window->getNativeWindow()->bounds();
    hl::movePointer(*display, {now.left + 90, now.bottom - 1});
    hl::pressButton(*display, 1, {now.left + 90, now.bottom - 1});
    hl::movePointer(*display, {now.left + 90, now.bottom + 2000});
    hl::releaseButton(*display, 1, {now.left + 90, now.bottom + 2000});
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds().height(), 1000);
    EXPECT_TRUE(window->isSizingBottom());

    // Without enforcement the minimum width no longer holds.
    window->setMinimumSizeEnforced(false, true);
    Rect small = Rect::fromSize(0, 0, 50, 50);
    window->getNativeWindow()->send(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LParam>(&small));
    EXPECT_EQ(small, Rect::fromSize(0, 0, 50, 120));
}

TEST_F(WindowDispatchTest, TimersWheelDropAndCancelledClose)
{
    Window* window = open();
    EventLog timers;
    struct Taker final : s::gui::events::IEventListener {
        Window* window = nullptr;
        std::vector<int> ids;
        int onEvent(s::base::IObject*, int) override
        {
            ids.push_back(window->getTimerId());
            window->setTimerHandled();
            return 0;
        }
    } taker;
    taker.window = window;
    window->addTimerListener(&taker);
    EXPECT_TRUE(window->startTimer(5, 100));
    EXPECT_FALSE(window->startTimer(-1, 100));
    EXPECT_FALSE(window->startTimer(2'000'000'000, 100));
    advance(250);
    window->stopTimer(5);
    advance(300);
    EXPECT_EQ(taker.ids, (std::vector<int>{5, 5}));

    // No wheel listeners: the turn is dropped, and nothing else hears of it.
    hl::turnWheel(*display, 1, at(*window, 50, 50));
    pump();
    EXPECT_EQ(window->getWheelLines(), 0);

    struct Keeper final : s::gui::events::IEventListener {
        Window* window = nullptr;
        int onEvent(s::base::IObject*, int) override
        {
            window->cancelClose();
            return 0;
        }
    } keeper;
    keeper.window = window;
    window->addCloseListener(&keeper);
    window->getNativeWindow()->send(WM_CLOSE);
    EXPECT_NE(window->getNativeWindow(), nullptr) << "a cancelled close keeps the frame";
}

// The frame hook hears the messages the window leaves to it, after the window's own part; one it
// takes goes no further (a close the hook carries out keeps the frame, unasked listeners
// included), and one it leaves gets the window's default handling.
TEST_F(WindowDispatchTest, TheFrameHookHearsWhatTheWindowLeavesToIt)
{
    Window* window = open();
    EventLog log;
    window->addCloseListener(&log);
    window->addMiddleButtonListener(&log);
    FakeHook hook({WM_CLOSE, msg::kSecondCopy, msg::kTrayIcon});
    window->setFrameHook(&hook);
    NativeWindow& frame = *window->getNativeWindow();

    frame.send(WM_ACTIVATE, WA_INACTIVE);
    hl::pressButton(*display, 3, at(*window, 50, 50));
    pump();
    window->setTitle("Renamed");
    EXPECT_EQ(frame.send(msg::kSecondCopy, 42, 0), 7) << "the hook answers the second copy";
    frame.send(msg::kTrayIcon, 0, WM_LBUTTONDOWN);
    window->close();
    pump();
    EXPECT_NE(window->getNativeWindow(), nullptr) << "the hook took the close";
    EXPECT_EQ(log.codes(), (std::vector<int>{9})) << "the hook carries the close out, asking the listeners itself";
    for (unsigned code : {WM_ACTIVATE, WM_MBUTTONDOWN, WM_SETTEXT, msg::kSecondCopy, msg::kTrayIcon, WM_CLOSE})
        EXPECT_NE(std::find(hook.heard.begin(), hook.heard.end(), code), hook.heard.end()) << code;

    // Without a hook the second copy is taken by nothing, and a close goes to the listeners and
    // then destroys the frame.
    window->setFrameHook(nullptr);
    EXPECT_EQ(window->getNativeWindow()->send(msg::kSecondCopy, 42, 0), 0);
    EXPECT_TRUE(window->askToClose());
    EXPECT_EQ(log.codes(), (std::vector<int>{9, 1}));
    window->close();
    pump();
    EXPECT_EQ(window->getNativeWindow(), nullptr);
}

// sendEvent from another thread runs the event listeners on the window's thread and returns their
// result; other processes may send only the hand-over messages.
TEST(WindowRequestsTest, EventsAndMessageBoxesFromAnotherThread)
{
    hl::HeadlessWindowSystem system;
    Window* window = s::thread::take<Window>();
    // The boxes it shows are the toolkit's dialog.
    ASSERT_TRUE(window->create({&system, nullptr, &s::gui::dialog::runMessageBox}));
    std::thread::id listenerThread;
    std::string seen;
    struct Reader final : s::gui::events::IEventListener {
        Window* window = nullptr;
        std::thread::id* thread = nullptr;
        std::string* seen = nullptr;
        int onEvent(s::base::IObject*, int) override
        {
            *thread = std::this_thread::get_id();
            *seen = std::string(window->getEventName()) + "=" + std::string(window->getEventValue1().text());
            window->setEventResult(window->getEventValue2().number() + 1);
            return 0;
        }
    } reader;
    reader.window = window;
    reader.thread = &listenerThread;
    reader.seen = &seen;
    window->runOnThread([&] { window->addEventListener(&reader); });

    const std::string busy = " Disk Busy:  5% ";
    EXPECT_EQ(window->sendEvent("UpdateStatusBarLabel", busy, 41), 42);
    EXPECT_EQ(seen, "UpdateStatusBarLabel= Disk Busy:  5% ");
    EXPECT_NE(listenerThread, std::this_thread::get_id());
    EXPECT_EQ(sendMessage(window->getWindowId(), msg::kEvent, 0, 0), 0) << "no record, no event";

    for (unsigned code : {msg::kSecondCopy, msg::kSecondMessage})
        EXPECT_TRUE(acceptsFromOtherProcesses(code)) << code;
    for (unsigned code : {msg::kEvent, msg::kShowInformation, msg::kShowError, msg::kAskYesNo, msg::kStartTimer,
                          msg::kStopTimer})
        EXPECT_FALSE(acceptsFromOtherProcesses(code)) << code;

    // A question from this thread is asked on the window's thread; Y answers it.
    Display* windowDisplay = nullptr;
    invoke(window->getWindowId(), [&] { windowDisplay = currentDisplay(); });
    auto asked = std::async(std::launch::async, [&] { return window->askYesNo("Clear the log?"); });
    for (int i = 0; i < 500; ++i) {
        bool boxShown = false;
        invoke(window->getWindowId(), [&] {
            NativeWindow* active = currentDisplay()->activeWindow();
            boxShown = active != nullptr && active->id() != window->getWindowId();
        });
        if (boxShown)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    hl::pressKey(*windowDisplay, 'Y');
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(asked.get());
    window->recycle();

    // Without a frame nothing runs and the answer is 0.
    Window* unmade = s::thread::take<Window>();
    EXPECT_EQ(unmade->sendEvent("x"), 0);
    EXPECT_FALSE(unmade->askYesNo("?"));
    unmade->recycle();
}

// The report of a key held elsewhere names its modifiers in the order Alt, Ctrl, Shift, WinKey.
TEST(HotKeyReportTest, AKeyHeldElsewhereIsNamedWithItsModifiers)
{
    EXPECT_EQ(hotKeyTakenReport(false, true, false, false, 'A'), "HotKey Ctrl+65 has been occupied by another application.");
    EXPECT_EQ(hotKeyTakenReport(true, true, true, true, 112),
              "HotKey Alt+Ctrl+Shift+WinKey+112 has been occupied by another application.");
    EXPECT_EQ(kErrorHotKeyAlreadyRegistered, 1409);
}

}  // namespace
