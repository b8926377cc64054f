// The tray icon of a freedesktop desktop: the panel's item while a panel shows items, else the
// window system's tray (the headless one here), and the panel's reports as the window's tray
// message.
#include "RecordingProc.h"
#include "TestBus.h"
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/FreedesktopServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace s::platform;
using s::platform::testing::Recorded;
using s::platform::testing::RecordingProc;
using s::testing::PrivateBus;
using s::testing::TestWatcher;

// Tray reports reach the window as this message, and RecordingProc records only this message.
constexpr unsigned kTrayMessage = WM_USER + 2;

class DesktopTrayIconTest : public ::testing::Test {
protected:
    // The headless tray is made available before the display opens, and the services are given the
    // private bus's address, so no bus outside the test is used.
    void SetUp() override
    {
        ASSERT_FALSE(privateBus.address().empty()) << privateBus.error();
        system.setTrayAvailable(true);
        display = system.openDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        WindowParams params;
        params.bounds = Rect::fromSize(10, 10, 200, 100);
        window = display->createWindow(params, &proc);
        ASSERT_NE(window, nullptr);
        services = std::make_unique<FreedesktopServices>(DesktopBus::open(privateBus.address()), "ostrel");
    }
    // Releases the tray first, then the services, then the display, so the icon is torn down while
    // the things it was made from still exist.
    void TearDown() override
    {
        tray.reset();
        services.reset();
        display.reset();
    }

    void showTray()
    {
        tray = services->createTrayIcon(*window, kTrayMessage);
        ASSERT_NE(tray, nullptr);
        tray->setTitle("Quillon Ostrel");
        tray->show(true);
    }
    // Serves the window's thread until done answers true (the bus thread answers meanwhile).
    bool serveUntil(const std::function<bool()>& done)
    {
        // Up to 500 rounds of 10 ms, about five seconds, pumping the window's messages before each
        // check of done.
        for (int i = 0; i < 500; ++i) {
            headless::pump(*display);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool systemTrayShown() const
    {
        const auto icons = system.trayIcons();
        // Only the last icon counts, the one added most recently.
        return !icons.empty() && icons.back().shown;
    }
    std::vector<LParam> trayReports() const
    {
        std::vector<LParam> reports;
        // The lParam of each recorded tray message, in the order they arrived, names the report.
        for (const Recorded& r : proc.of(kTrayMessage))
            reports.push_back(r.lParam);
        return reports;
    }

    PrivateBus privateBus;
    headless::HeadlessWindowSystem system;
    std::unique_ptr<Display> display;
    RecordingProc proc{{kTrayMessage}};
    NativeWindow* window = nullptr;
    std::unique_ptr<FreedesktopServices> services;
    std::unique_ptr<TrayIcon> tray;
};

TEST_F(DesktopTrayIconTest, ThePanelTakesTheIconWhileItShowsItemsAndGivesItBackToTheSystemTray)
{
    showTray();
    headless::pump(*display);
    EXPECT_TRUE(systemTrayShown()) << "no panel: the window system's tray shows the icon";
    EXPECT_TRUE(tray->hasTray());

    TestWatcher watcher(privateBus.address(), true);
    ASSERT_TRUE(watcher.owned());
    ASSERT_TRUE(serveUntil([&] { return !systemTrayShown(); })) << "one icon at a time";
    ASSERT_TRUE(watcher.items().waitFor(1)) << "the item registers with the panel";
    EXPECT_TRUE(tray->hasTray());
    ASSERT_FALSE(trayReports().empty());
    // The last report tells the window that a host is available.
    EXPECT_EQ(trayReports().back(), kTrayHostAvailable);

    // The panel stops showing items: the system tray has the icon again, so a tray is still there.
    watcher.setHostRegistered(false);
    ASSERT_TRUE(serveUntil([&] { return systemTrayShown(); }));
    EXPECT_TRUE(tray->hasTray());
    EXPECT_EQ(trayReports().back(), kTrayHostGone);

    // Neither: the window hears that no tray is there.
    system.setTrayAvailable(false);
    headless::pump(*display);
    EXPECT_FALSE(tray->hasTray());
}

TEST_F(DesktopTrayIconTest, APanelClickReachesTheWindowAfterItsTime)
{
    TestWatcher watcher(privateBus.address(), true);
    showTray();
    ASSERT_TRUE(serveUntil([&] { return !systemTrayShown(); }));
    ASSERT_TRUE(watcher.items().waitFor(1));
    const std::string service = watcher.items().values()[0];
    // The panel first hands over an activation token and then activates the item at 5, 6; the
    // token's time must reach the window before the click does.
    for (const auto& [method, parameters] :
         {std::pair{"ProvideXdgActivationToken", g_variant_new("(s)", "panel-1_TIME4242")},
          std::pair{"Activate", g_variant_new("(ii)", 5, 6)}}) {
        std::string error;
        GVariant* reply =
            watcher.peer().call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method, parameters, &error);
        ASSERT_NE(reply, nullptr) << method << ": " << error;
        g_variant_unref(reply);
    }
    // The click arrives as WM_LBUTTONDOWN once the bus thread has answered, but only while the
    // window's thread is pumped.
    ASSERT_TRUE(serveUntil([&] { return !trayReports().empty() && trayReports().back() == WM_LBUTTONDOWN; }));
    const std::vector<Recorded> reports = proc.of(kTrayMessage);
    ASSERT_GE(reports.size(), 2u);
    // The report just before the click is kTrayUserTime, and its wParam carries the number after
    // the token's "_TIME".
    const Recorded& time = reports[reports.size() - 2];
    EXPECT_EQ(time.lParam, kTrayUserTime);
    EXPECT_EQ(time.wParam, 4242u) << "the time the panel's token carries";
}

TEST_F(DesktopTrayIconTest, WithoutABusTheSystemTrayAloneShowsTheIcon)
{
    // With a null bus no panel can be reached, so the system tray alone holds the icon, and hiding
    // the icon removes it there.
    services = std::make_unique<FreedesktopServices>(nullptr, "ostrel");
    showTray();
    headless::pump(*display);
    EXPECT_TRUE(systemTrayShown());
    EXPECT_TRUE(tray->hasTray());
    tray->show(false);
    EXPECT_FALSE(systemTrayShown());
}

}  // namespace
