// The main window's behaviours as the program uses them, on a headless desktop of one
// 1920 × 1080 monitor (its work area 1920 × 1050) with a tray.
#include "app/ApplicationFixture.h"
#include "app/win/AppBase.h"
#include "app/win/AppFrame.h"
#include "app/win/AppWindow.h"
#include "foundation/IEventListener.h"
#include "gui/component/IPopupMenu.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/TrayIcon.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "settings/IMappedData.h"
#include "settings/RegistryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace s::platform;
using s::app::MiddleClickAction;
using s::app::win::AppBase;
using s::app::win::AppFrame;
using s::app::win::AppWindow;
using s::gui::win::Window;
namespace hl = s::platform::headless;
namespace msg = s::gui::msg;

constexpr char kView[] = "MainWindow\\View";

// Calls cancelClose on the window it is told about, so that closes are kept from happening.
class CloseCanceller final : public s::gui::events::IEventListener {
public:
    int onEvent(s::base::IObject* source, int) override
    {
        if (auto* window = dynamic_cast<Window*>(source))
            window->cancelClose();
        ++heard;
        return 0;
    }
    int heard = 0;
};

// A tray menu that records where it was shown and which commands reached it.
class TrayMenu final : public s::gui::IPopupMenu {
public:
    explicit TrayMenu(std::vector<std::int32_t> owned) : m_owned(std::move(owned)) {}
    bool ownsCommand(std::int32_t id) const override
    {
        return std::find(m_owned.begin(), m_owned.end(), id) != m_owned.end();
    }
    void dispatchCommand(std::int32_t id) override { commands.push_back(id); }
    std::int32_t getCommand() const override { return commands.empty() ? -1 : commands.back(); }
    void addListener(s::gui::events::IEventListener*) override {}
    std::int32_t showBelow(int, int, s::gui::IComponent*) override { return -1; }
    std::int32_t showAbove(int x, int y, s::gui::IComponent* owner) override
    {
        shownAt.push_back({x, y});
        shownFor = owner;
        return -1;
    }
    void recycle() override {}
    void reset() override {}

    std::vector<std::int32_t> commands;
    std::vector<Point> shownAt;
    s::gui::IComponent* shownFor = nullptr;

private:
    std::vector<std::int32_t> m_owned;
};

class MainWindowTest : public s::testing::ApplicationFixture {
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        system.desktop().monitors = {{Rect::fromSize(0, 0, 1920, 1080), Rect::fromSize(0, 0, 1920, 1050)}};
        display = system.openDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (window != nullptr)
            window->clearListeners();
        main.reset();
        display.reset();
    }

    // The main window as the view makes it: attached, closing to the tray with its icon kept,
    // moved onto the screen, then shown.
    Window* openMain(bool activate = true)
    {
        main = std::make_unique<AppFrame>();
        window = &main->window();
        EXPECT_TRUE(window->createIn(*display, app->getWindowServices()));
        window->setResizable(true);
        window->setClientEdge(false);
        main->attach(appWindow.get(), false);
        main->setShowInTaskbar(true);
        main->setCloseToTray(true);
        main->setKeepTrayIcon(true);
        window->moveOntoScreen();
        main->show(true, activate);
        pump();
        return window;
    }
    // Gives the window back to its pool, its frame with it.
    void closeMain()
    {
        main.reset();
        window = nullptr;
    }
    void pump() { hl::pump(*display); }
    NativeWindow& frame() { return *window->getNativeWindow(); }
    // A press on the tray icon, as the tray posts it.
    void clickTray()
    {
        postMessage(window->getWindowId(), msg::kTrayIcon, 0, WM_LBUTTONDOWN);
        pump();
    }
    bool trayIconShown()
    {
        const auto icons = system.trayIcons();
        return !icons.empty() && icons.back().shown;
    }

    hl::HeadlessWindowSystem system;
    std::unique_ptr<Display> display;
    std::unique_ptr<AppFrame> main;
    Window* window = nullptr;
};

TEST_F(MainWindowTest, TheFirstStartCentresTheDefaultSizeAndStoresTheBehaviours)
{
    openMain();
    EXPECT_EQ(frame().bounds(), Rect::fromSize(560, 225, 800, 600));
    EXPECT_TRUE(frame().isVisible());
    EXPECT_FALSE(frame().isKeepOnTop());
    EXPECT_TRUE(window->isEasyDrag());
    EXPECT_EQ(main->getMiddleClickAction(), MiddleClickAction::Iconize);
    EXPECT_TRUE(store().getBool(kView, "EasyDrag", false));
    EXPECT_TRUE(store().hasValue(kView, "KeepOnTop"));
    EXPECT_FALSE(store().getBool(kView, "KeepOnTop", true));
    EXPECT_EQ(store().getString(kView, "OnMClick", ""), "Iconize");
    EXPECT_FALSE(store().hasValue(kView, "X"));
    EXPECT_FALSE(store().hasValue(kView, "Y"));
    EXPECT_EQ(window->getTitle(), "Quillon Ostrel");
    EXPECT_TRUE(trayIconShown()) << "the view keeps the tray icon";

    // Hidden, the window writes where it stood.
    main->show(false, false);
    pump();
    EXPECT_EQ(store().getS32(kView, "X", 0), 560);
    EXPECT_EQ(store().getS32(kView, "Y", 0), 225);
    EXPECT_EQ(store().getS32(kView, "Width", 0), 800);
    EXPECT_EQ(store().getS32(kView, "Height", 0), 600);
}

TEST_F(MainWindowTest, APlaceOffTheMonitorsIsCentredOnShow)
{
    appWindow->setBounds(-5000, 100, 640, 480);
    openMain();
    EXPECT_EQ(frame().bounds(), Rect::fromSize(640, 285, 640, 480));
    // A damaged store: a size of 0 or 100000 fits no screen; the window starts as at first.
    for (const auto& [width, height] : {std::pair{0, 600}, std::pair{800, 100000}}) {
        closeMain();
        appWindow->setBounds(300, 200, width, height);
        openMain();
        EXPECT_EQ(frame().bounds(), Rect::fromSize(560, 225, 800, 600)) << width << "x" << height;
    }
}

// At twice the DPI on a 1440 × 900 monitor (its work area 1440 × 870 below a 30-pixel panel), a
// default or stored size and place are shown whole inside the work area: the default 800 × 600
// of the program's pixels is 1600 × 1200 of the frame's.
TEST_F(MainWindowTest, SizesAndPlacesAreFittedIntoTheWorkAreaOnShow)
{
    display.reset();
    system.desktop().dpi = 192.0;
    system.desktop().monitors = {{Rect::fromSize(0, 0, 1440, 900), Rect::fromSize(0, 30, 1440, 870)}};
    display = system.openDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    struct Case {
        const char* what;
        std::optional<Rect> stored;
        Rect shown;
    };
    const Case cases[] = {
        {"the default size, centred", std::nullopt, Rect::fromSize(0, 30, 1440, 870)},
        {"a stored size too large, at the top-left", Rect::fromSize(0, 0, 1600, 1200), Rect::fromSize(0, 30, 1440, 870)},
        {"a stored place over the bottom-right edges", Rect::fromSize(1000, 600, 800, 500), Rect::fromSize(640, 400, 800, 500)},
        {"a stored place under the panel", Rect::fromSize(200, 10, 800, 500), Rect::fromSize(200, 30, 800, 500)},
        {"a stored place inside, kept", Rect::fromSize(100, 100, 800, 500), Rect::fromSize(100, 100, 800, 500)},
    };
    for (const Case& c : cases) {
        closeMain();
        appWindow->forgetGeometry();
        if (c.stored)
            appWindow->setBounds(c.stored->left, c.stored->top, c.stored->width(), c.stored->height());
        openMain();
        EXPECT_EQ(frame().bounds(), c.shown) << c.what;
    }
    // What is stored is what was shown.
    main->show(false, false);
    pump();
    EXPECT_EQ(store().getS32(kView, "Width", 0), 800);
    EXPECT_EQ(store().getS32(kView, "Height", 0), 500);
}

TEST_F(MainWindowTest, TheTrayClickIconizesTheActiveWindowAndOneJustLeft)
{
    openMain();
    ASSERT_TRUE(frame().isActive());
    clickTray();
    EXPECT_TRUE(main->isIconizedToTray());
    EXPECT_FALSE(frame().isVisible());
    clickTray();
    EXPECT_FALSE(main->isIconizedToTray());
    EXPECT_TRUE(frame().isVisible());

    // 100 ms after the window lost the activation (the click on the tray may have taken it).
    window->activate(false);
    system.advanceClock(100);
    clickTray();
    EXPECT_TRUE(main->isIconizedToTray());
    clickTray();

    // 200 ms after, the click brings the window forward instead, without touching the settings.
    window->activate(false);
    system.advanceClock(200);
    const FileStamp before = fileStamp(registry.file());
    clickTray();
    EXPECT_EQ(fileStamp(registry.file()), before) << "bringing the window forward wrote the settings";
    EXPECT_FALSE(main->isIconizedToTray());
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().isActive());
}

TEST_F(MainWindowTest, AMiddleClickWithCloseEndsTheWindowEvenWhenItClosesToTheTray)
{
    store().setString(kView, "OnMClick", "close");
    openMain();
    EXPECT_EQ(main->getMiddleClickAction(), MiddleClickAction::Close);
    hl::click(*display, 3, {700, 400});
    pump();
    EXPECT_TRUE(main->isClosed());
    EXPECT_FALSE(frame().isVisible());
    EXPECT_FALSE(trayIconShown()) << "the closed window takes its icon out of the tray";
    EXPECT_EQ(store().getString(kView, "OnMClick", ""), "Close") << "written in its canonical spelling";
}

TEST_F(MainWindowTest, TheDesktopsCloseIconizesAWindowThatClosesToTheTray)
{
    openMain();
    // Alt+F4 on the window.
    hl::pressKey(*display, VK_LMENU);
    hl::pressKey(*display, VK_F4);
    hl::releaseKey(*display, VK_F4);
    hl::releaseKey(*display, VK_LMENU);
    pump();
    EXPECT_TRUE(main->isIconizedToTray());
    EXPECT_FALSE(main->isClosed());
    EXPECT_FALSE(frame().isVisible());
    // The window manager's close button does the same.
    main->restoreFromTray();
    pump();
    frame().send(WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    EXPECT_TRUE(main->isIconizedToTray());
    EXPECT_FALSE(main->isClosed());
    // A middle click with "Iconize" (the default) does the same.
    main->restoreFromTray();
    pump();
    hl::click(*display, 3, {700, 400});
    pump();
    EXPECT_TRUE(main->isIconizedToTray());
}

TEST_F(MainWindowTest, AMaximizedWindowIconizedAndRestoredIsMaximizedAgain)
{
    openMain();
    window->maximize();
    pump();
    EXPECT_TRUE(store().getBool(kView, "Maximized", false));
    main->iconizeToTray();
    pump();
    EXPECT_FALSE(store().getBool(kView, "Maximized", true));
    main->restoreFromTray();
    pump();
    EXPECT_TRUE(frame().isMaximized());
    EXPECT_TRUE(store().getBool(kView, "Maximized", false));
    // The place kept is the one from before the maximize.
    EXPECT_EQ(store().getS32(kView, "Width", 0), 800);
}

TEST_F(MainWindowTest, HidingWithUnchangedGeometryWritesNothing)
{
    openMain();
    main->show(false, false);
    pump();
    const FileStamp before = fileStamp(registry.file());
    ASSERT_TRUE(before.exists);
    main->show(true, false);
    pump();
    main->show(false, false);
    pump();
    EXPECT_EQ(fileStamp(registry.file()), before);
    // A move is written at the next hide.
    main->show(true, false);
    window->setFrameBounds(Rect::fromSize(100, 120, 800, 600));
    main->show(false, false);
    pump();
    EXPECT_EQ(store().getS32(kView, "X", 0), 100);
    EXPECT_EQ(store().getS32(kView, "Y", 0), 120);
}

TEST_F(MainWindowTest, ACancelledCloseKeepsTheWindowAndItsTrayIcon)
{
    openMain();
    CloseCanceller canceller;
    window->addCloseListener(&canceller);
    window->close();
    pump();
    EXPECT_EQ(canceller.heard, 1);
    EXPECT_FALSE(main->isClosed());
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(trayIconShown());
}

TEST_F(MainWindowTest, ASecondCopyRestoresTheIconizedWindowAndBringsItForward)
{
    openMain();
    main->iconizeToTray();
    pump();
    ASSERT_FALSE(frame().isVisible());
    EXPECT_EQ(frame().send(msg::kSecondCopy, 4242, 0), 1);
    pump();
    EXPECT_FALSE(main->isIconizedToTray());
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().isActive());
}

TEST_F(MainWindowTest, WithoutATrayIconizingMinimisesIntoTheTaskbarUntilATrayComes)
{
    system.setTrayAvailable(false);
    openMain();
    main->iconizeToTray();
    pump();
    EXPECT_TRUE(main->isIconizedToTray());
    EXPECT_TRUE(frame().isVisible()) << "still in the taskbar";
    EXPECT_TRUE(frame().isMinimized());
    // A tray comes: the window goes into it.
    system.setTrayAvailable(true);
    pump();
    EXPECT_FALSE(frame().isVisible());
    EXPECT_TRUE(trayIconShown());
    // It goes away again: the window is back in the taskbar, minimised.
    system.setTrayAvailable(false);
    pump();
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().isMinimized());
    EXPECT_EQ(frame().send(msg::kSecondCopy, 0, 0), 1);
    pump();
    EXPECT_FALSE(frame().isMinimized());
}

TEST_F(MainWindowTest, StartedWithTheSessionTheWindowGoesStraightToTheTray)
{
    openMain(false);
    main->iconizeToTray();
    pump();
    EXPECT_TRUE(main->isIconizedToTray());
    EXPECT_FALSE(frame().isVisible());
    EXPECT_TRUE(trayIconShown());
}

TEST_F(MainWindowTest, TheSessionsEndClosesTheWindowAndSavesItsPlace)
{
    openMain();
    frame().send(WM_ENDSESSION, 1, 0);
    pump();
    EXPECT_TRUE(main->isClosed());
    EXPECT_EQ(store().getS32(kView, "X", 0), 560);
}

// The tray's menu opens above the pointer on a right click on the icon, owned by the window, and
// hears the commands that no menu of the window owns (what a panel's menu sends).
TEST_F(MainWindowTest, TheTrayMenuOpensAtThePointerAndHearsTheCommandsTheWindowLeaves)
{
    openMain();
    TrayMenu tray({900, 990});
    main->setTrayMenu(&tray);
    hl::movePointer(*display, {300, 400});
    pump();
    postMessage(window->getWindowId(), msg::kTrayIcon, 0, WM_RBUTTONDOWN);
    pump();
    EXPECT_EQ(tray.shownAt, (std::vector<Point>{{300, 400}}));
    EXPECT_EQ(tray.shownFor, window);
    for (int id : {900, 501, 990})
        frame().send(WM_COMMAND, static_cast<WParam>(id));
    EXPECT_EQ(tray.commands, (std::vector<std::int32_t>{900, 990}));
    main->setTrayMenu(nullptr);
}

// A hot key registered by name reaches the window's hot-key listeners; the same name again
// replaces the key, unregistering every one frees them, and a key held elsewhere fails (told in
// an information box only when asked).
TEST_F(MainWindowTest, HotKeysRegisterByNameAndReportAKeyHeldElsewhere)
{
    openMain();
    struct Reader final : s::gui::events::IEventListener {
        Window* window = nullptr;
        std::vector<int> codes;
        bool matched = false;
        int onEvent(s::base::IObject*, int code) override
        {
            codes.push_back(code);
            matched = window->isHotKey("Show Ostrel");
            return 0;
        }
    } reader;
    reader.window = window;
    window->addHotKeyListener(&reader);
    EXPECT_TRUE(main->registerHotKey(false, true, true, false, 'O', "Show Ostrel", true));
    hl::pressHotKey(*display, MOD_CONTROL | MOD_SHIFT, 'O');
    pump();
    EXPECT_EQ(reader.codes, std::vector<int>{23});
    EXPECT_TRUE(reader.matched);

    EXPECT_TRUE(main->registerHotKey(true, false, false, false, 'O', "Show Ostrel", false));
    main->unregisterAllHotKeys();
    hl::pressHotKey(*display, MOD_ALT, 'O');
    pump();
    EXPECT_EQ(reader.codes.size(), 1u);

    system.holdHotKeyElsewhere(MOD_CONTROL, 'A');
    EXPECT_FALSE(main->registerHotKey(false, true, false, false, 'A', "Select", false));
    // Unregistering a name frees its key for the next registration.
    EXPECT_TRUE(main->registerHotKey(false, true, false, false, 'B', "Select", false));
    main->unregisterHotKey("Select");
    EXPECT_TRUE(main->registerHotKey(false, true, false, false, 'B', "Other", false));
}

}  // namespace
