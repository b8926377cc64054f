/*
 * Tests the settings-backed record that the fixture's appWindow gives, always reading and writing
 * through store(). The first test covers an empty store, where the getters fall back to defaults
 * and setup has already written the identity values. Later tests cover parsing of the middle-click
 * value and how geometry is stored, validated and forgotten. The last covers a second window that,
 * with its own skinner, keeps its skin under its own key.
 */
#include "app/ApplicationFixture.h"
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

// The main window's object is the fixture's appWindow.
using AppWindowTest = s::testing::ApplicationFixture;

// Nothing was stored before the fixture ran, so the identity values come from the window's setup,
// while every geometry and behaviour getter answers its default (800 × 600, easy drag on, middle
// click Iconize).
TEST_F(AppWindowTest, AnEmptyStoreGivesTheDefaultsAndTheIdentityIsWritten)
{
    EXPECT_EQ(store().getString("MainWindow\\SoftwareType", "", ""), "Freeware");
    EXPECT_EQ(store().getString("MainWindow\\SoftwareID", "", ""), "Quillon Ostrel");
    EXPECT_EQ(store().getString("MainWindow\\Version", "", ""), "1.11");
    EXPECT_EQ(appWindow->settingsPath("View"), "MainWindow\\View");
    EXPECT_FALSE(appWindow->hasPosition());
    EXPECT_EQ(appWindow->getX(), 0);
    EXPECT_EQ(appWindow->getWidth(), 800);
    EXPECT_EQ(appWindow->getHeight(), 600);
    EXPECT_TRUE(appWindow->getEasyDrag());
    EXPECT_FALSE(appWindow->getMaximized());
    EXPECT_FALSE(appWindow->getKeepOnTop());
    EXPECT_EQ(appWindow->getMiddleClickAction(), MiddleClickAction::Iconize);
    // Reading creates nothing.
    EXPECT_FALSE(store().selectPath("MainWindow\\View"));
    // The main window uses the fixture's shared skinner, so it has no skin of its own and reports
    // the default skin name.
    EXPECT_FALSE(appWindow->hasOwnSkin());
    EXPECT_EQ(appWindow->getWindowSkin(), "Black Black II");
}

// Matching ignores case but not spaces: "Close " with its trailing space, the unknown "Exit" and
// the empty string all give DoNothing.
TEST_F(AppWindowTest, TheMiddleClickSettingIsReadIgnoringCase)
{
    const struct {
        const char* stored;
        MiddleClickAction action;
    } cases[] = {{"close", MiddleClickAction::Close},     {"ICONIZE", MiddleClickAction::Iconize},
                 {"Exit", MiddleClickAction::DoNothing},  {"DoNothing", MiddleClickAction::DoNothing},
                 {"", MiddleClickAction::DoNothing},      {"Close ", MiddleClickAction::DoNothing}};
    // Each case overwrites the one stored value and is then read with no reload call, so the
    // getter takes its answer from the store every time.
    for (const auto& c : cases) {
        store().setString("MainWindow\\View", "OnMClick", c.stored);
        EXPECT_EQ(appWindow->getMiddleClickAction(), c.action) << c.stored;
        EXPECT_EQ(appWindow->isMiddleClickClose(), c.action == MiddleClickAction::Close) << c.stored;
        EXPECT_EQ(appWindow->isMiddleClickIconize(), c.action == MiddleClickAction::Iconize) << c.stored;
    }
    // The last stored text was "Close ", yet the setter writes the canonical spelling.
    appWindow->setMiddleClickAction(MiddleClickAction::Close);
    EXPECT_EQ(store().getString("MainWindow\\View", "OnMClick", ""), "Close");
}

// setBounds keeps an X of -5000 as given; the getters do no clamping, since fitting onto a screen
// happens elsewhere.
TEST_F(AppWindowTest, GeometryIsWrittenInItsOrderAndForgotten)
{
    appWindow->setBounds(-5000, 20, 640, 480);
    EXPECT_TRUE(appWindow->hasPosition());
    EXPECT_EQ(appWindow->getX(), -5000);
    EXPECT_EQ(appWindow->getY(), 20);
    EXPECT_EQ(appWindow->getWidth(), 640);
    EXPECT_EQ(appWindow->getHeight(), 480);
    // A width of 0 and a height of 100000 fail the checks against a 1920 × 1080 screen.
    appWindow->setSize(0, 100000);
    EXPECT_FALSE(appWindow->isWidthValid(1920));
    EXPECT_FALSE(appWindow->isHeightValid(1080));
    // A width of 10 and a height equal to the screen's 1080 both pass, so the upper limit is
    // inclusive.
    appWindow->setSize(10, 1080);
    EXPECT_TRUE(appWindow->isWidthValid(1920));
    EXPECT_TRUE(appWindow->isHeightValid(1080));
    // Forgetting removes the stored values, so the getters fall back to the 800 default again.
    appWindow->forgetGeometry();
    EXPECT_FALSE(appWindow->hasX());
    EXPECT_FALSE(appWindow->hasWidth());
    EXPECT_EQ(appWindow->getWidth(), 800);
}

TEST_F(AppWindowTest, AWindowWithItsOwnSkinnerKeepsItsSkinUnderItsName)
{
    s::thread::PooledPtr<s::gui::drawer::Skinner> own(s::gui::drawer::skin::makeSkinner());
    // The skin is stored under the window's own key before setup, so setup applies "Pink" to the
    // window's own skinner and leaves the shared one untouched.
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
    // Setup writes the identity under this window's name as well.
    EXPECT_EQ(store().getString("AboutWindow\\Version", "", ""), "1.11");

    store().setString("AboutWindow\\Skin", "", "Gone");
    // With "Gone" stored, the getter answers the Defaults skinName rather than the stored text.
    EXPECT_EQ(about->getWindowSkin(), "Classic LG");
    about->setWindowSkin("Indigo");
    EXPECT_EQ(store().getString("AboutWindow\\Skin", "", ""), "Indigo");
    // The setter writes under the window's key only, so the top-level Skin value stays absent and
    // the "none" fallback comes back.
    EXPECT_EQ(store().getString("Skin", "", "none"), "none");
}

}  // namespace
