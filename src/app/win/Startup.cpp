/*
 * Starts the window front end. It makes the skinner and the application, and if initialization
 * fails it prints the error on stderr and returns 1. It then sets up the main window's settings
 * under "MainWindow" with the default geometry and looks at the command line. Finally it prints a
 * message pointing to the console mode and returns 1.
 */
#include "app/win/Startup.h"

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"

#include <cstdio>
#include <string>

namespace s::app::win {

int runWindowFrontEnd(int argc, const char* const* argv)
{
    thread::PooledPtr<gui::drawer::Skinner> skinner(gui::drawer::skin::makeSkinner());
    thread::PooledPtr<AppBase> application(thread::take<AppBase>());
    std::string error;
    if (!application->initialize(skinner.get(), argc, argv, &error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 1;
    }
    thread::PooledPtr<AppWindow> mainWindow(thread::take<AppWindow>());
    mainWindow->setup(application.get(), "MainWindow", AppWindow::Defaults{}, skinner.get());

    bool startedAtBoot = false;
    // The silent-install mark is handled only when there are no arguments. Otherwise "-startup" is
    // looked for, and "/startup" matches as well because CommandLine stores it as "-startup".
    if (application->getCommandLine().getCount() > 0)
        startedAtBoot = application->getCommandLine().contains("-startup");
    else
        application->handleSilentInstallMark();
    (void)startedAtBoot;

    std::fputs("ostrel: the window front-end is not built yet; run 'ostrel --console' to print the changes "
               "(see --help)\n",
               stderr);
    // The main window holds a pointer to the application it was set up with, so it is released
    // first.
    mainWindow.reset();
    application.reset();
    return 1;
}

}  // namespace s::app::win
