#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"

#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "settings/IMappedData.h"
#include "settings/RegistryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using s::app::MiddleClickAction;
using s::app::win::AppBase;
using s::app::win::AppWindow;

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s::testing::ScopedEnvironment::set("LC_ALL", "C");
        skinner.reset(s::gui::drawer::skin::makeSkinner());
        app.reset(s::thread::take<AppBase>());
        app->setRegistry(&registry);
        const char* argv[] = {"ostrel"};
        ASSERT_TRUE(app->initialize(skinner.get(), 1, argv, nullptr));
        window.reset(s::thread::take<AppWindow>());
        window->setup(app.get(), "MainWindow", AppWindow::Defaults{}, skinner.get());
    }
    s::map::IMappedData& store() { return *app->getSettings(); }

    s::testing::ScopedEnvironment environment{"LC_ALL"};
    s::testing::TempFolder folder;
    s::reg::win::RegistryStore registry{folder.path().string() + "/settings.xml"};
    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner;
    s::thread::PooledPtr<AppBase> app;
    s::thread::PooledPtr<AppWindow> window;
};

TEST_F(AppWindowTest, AnEmptyStoreGivesTheDefaultsAndTheIdentityIsWritten)
{
    EXPECT_EQ(store().getString("MainWindow\\SoftwareType", "", ""), "Freeware");
    EXPECT_EQ(store().getString("MainWindow\\SoftwareID", "", ""), "Quillon Ostrel");
    EXPECT_EQ(store().getString("MainWindow\\Version", "", ""), "1.11");
    EXPECT_EQ(window->settingsPath("View"), "MainWindow\\View");
    EXPECT_FALSE(window->hasPosition());
    EXPECT_EQ(window->getX(), 0);
    EXPECT_EQ(window->getWidth(), 800);
    EXPECT_EQ(window->getHeight(), 600);
    EXPECT_TRUE(window->getEasyDrag());
    EXPECT_FALSE(window->getMaximized());
    EXPECT_FALSE(window->getKeepOnTop());
    EXPECT_EQ(window->getMiddleClickAction(), MiddleClickAction::Iconize);
    // Reading creates nothing.
    EXPECT_FALSE(store().selectPath("MainWindow\\View"));
    EXPECT_FALSE(window->hasOwnSkin());
    EXPECT_EQ(window->getWindowSkin(), "Black Black II");
}

TEST_F(AppWindowTest, TheMiddleClickSettingIsReadIgnoringCase)
{
    const struct {
        const char* stored;
        MiddleClickAction action;
    } cases[] = {{"close", MiddleClickAction::Close},     {"ICONIZE", MiddleClickAction::Iconize},
                 {"Exit", MiddleClickAction::DoNothing},  {"DoNothing", MiddleClickAction::DoNothing},
                 {"", MiddleClickAction::DoNothing},      {"Close ", MiddleClickAction::DoNothing}};
    for (const auto& c : cases) {
        store().setString("MainWindow\\View", "OnMClick", c.stored);
        EXPECT_EQ(window->getMiddleClickAction(), c.action) << c.stored;
        EXPECT_EQ(window->isMiddleClickClose(), c.action == MiddleClickAction::Close) << c.stored;
        EXPECT_EQ(window->isMiddleClickIconize(), c.action == MiddleClickAction::Iconize) << c.stored;
    }
    window->setMiddleClickAction(MiddleClickAction::Close);
    EXPECT_EQ(store().getString("MainWindow\\View", "OnMClick", ""), "Close");
}

TEST_F(AppWindowTest, GeometryIsWrittenInItsOrderAndForgotten)
{
    window->setBounds(-5000, 20, 640, 480);
    EXPECT_TRUE(window->hasPosition());
    EXPECT_EQ(window->getX(), -5000);
    EXPECT_EQ(window->getY(), 20);
    EXPECT_EQ(window->getWidth(), 640);
    EXPECT_EQ(window->getHeight(), 480);
    window->setSize(0, 100000);
    EXPECT_FALSE(window->isWidthValid(1920));
    EXPECT_FALSE(window->isHeightValid(1080));
    window->setSize(10, 1080);
    EXPECT_TRUE(window->isWidthValid(1920));
    EXPECT_TRUE(window->isHeightValid(1080));
    window->forgetGeometry();
    EXPECT_FALSE(window->hasX());
    EXPECT_FALSE(window->hasWidth());
    EXPECT_EQ(window->getWidth(), 800);
}

TEST_F(AppWindowTest, AWindowWithItsOwnSkinnerKeepsItsSkinUnderItsName)
{
    s::thread::PooledPtr<s::gui::drawer::Skinner> own(s::gui::drawer::skin::makeSkinner());
    store().setString("AboutWindow\\Skin", "", "Pink");
    s::thread::PooledPtr<AppWindow> about(s::thread::take<AppWindow>());
    AppWindow::Defaults defaults;
    defaults.width = 340;
    defaults.height = 285;
    defaults.middleClick = MiddleClickAction::Close;
    defaults.skinName = "Classic LG";
    about->setup(app.get(), "AboutWindow", defaults, own.get());
    EXPECT_TRUE(about->hasOwnSkin());
    EXPECT_EQ(own->getCurrentSkin()->getName(), "Pink");
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Black Black II");
    EXPECT_EQ(about->getWidth(), 340);
    EXPECT_EQ(about->getMiddleClickAction(), MiddleClickAction::Close);
    EXPECT_EQ(store().getString("AboutWindow\\Version", "", ""), "1.11");

    store().setString("AboutWindow\\Skin", "", "Gone");
    EXPECT_EQ(about->getWindowSkin(), "Classic LG");
    about->setWindowSkin("Indigo");
    EXPECT_EQ(store().getString("AboutWindow\\Skin", "", ""), "Indigo");
    EXPECT_EQ(store().getString("Skin", "", "none"), "none");
}

}  // namespace
