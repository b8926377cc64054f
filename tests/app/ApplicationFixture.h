#pragma once

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "settings/IMappedData.h"
#include "settings/RegistryStore.h"
#include "support/HeldDesktopServices.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace s::testing {

// The program's application object, started in English over a settings file of the test's own,
// with the program's skinner and its desktop services, and the main window's object set up on it.
class ApplicationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScopedEnvironment::set("LC_ALL", "C");
        skinner.reset(gui::drawer::skin::makeSkinner());
        app.reset(thread::take<app::win::AppBase>());
        app->setRegistry(&registry);
        const char* argv[] = {"ostrel"};
        ASSERT_TRUE(app->initialize(gui::win::WindowServices{nullptr, desktop.get(), nullptr}, skinner.get(), 1, argv,
                                    nullptr));
        appWindow.reset(thread::take<app::win::AppWindow>());
        appWindow->setup(app.get(), "MainWindow", app::win::AppWindow::Defaults{}, skinner.get());
    }

    map::IMappedData& store() { return *app->getSettings(); }

    ScopedEnvironment environment{"LC_ALL"};
    HeldDesktopServices desktop;
    TempFolder folder;
    reg::win::RegistryStore registry{folder.path().string() + "/settings.xml"};
    thread::PooledPtr<gui::drawer::Skinner> skinner;
    thread::PooledPtr<app::win::AppBase> app;
    thread::PooledPtr<app::win::AppWindow> appWindow;
};

}  // namespace s::testing
