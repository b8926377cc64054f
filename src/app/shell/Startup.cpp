#include "app/shell/Startup.h"

#include "about/About3.h"
#include "app/CommandLine.h"
#include "app/WatchList.h"
#include "app/shell/MainView.h"
#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/RunningCopy.h"
#include "gui/component/Window.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "platform/DesktopBus.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/StartupId.h"
#include "platform/StopSignals.h"
#include "settings/RegistryStore.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace s::app::shell {

namespace {

std::atomic<bool> displayLost{false};
// The start-up thread's hidden window: a post to it ends that thread's wait.
std::atomic<platform::WindowId> startupWindow{0};

}  // namespace

int runWindowFrontEnd(int argc, const char* const* argv, const CommandLine& line)
{
    // Before any thread starts: the stop signals are taken here (every thread blocks them), and
    // the launcher's start-up id is kept from the programs this one starts.
    platform::StopSignals signals;
    const std::string startupId = platform::takeStartupId();

    thread::PooledPtr<gui::drawer::Skinner> skinner(gui::drawer::skin::makeSkinner());
    thread::PooledPtr<win::AppBase> application(thread::take<win::AppBase>());
    std::string error;
    if (!application->initialize(skinner.get(), argc, argv, &error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 1;
    }
    thread::PooledPtr<win::AppWindow> mainWindow(thread::take<win::AppWindow>());
    mainWindow->setup(application.get(), "MainWindow", win::AppWindow::Defaults{}, skinner.get());

    // One running copy per display: a second start hands over to the first and ends.
    win::RunningCopy runningCopy;
    switch (runningCopy.claimOrHandOver(*platform::windowSystem(), platform::startupIdTime(startupId), &error)) {
    case win::RunningCopy::Outcome::HandedOver:
        runningCopy.display()->completeStartup(startupId);
        return 0;
    case win::RunningCopy::Outcome::NoDisplay:
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 1;
    case win::RunningCopy::Outcome::Claimed:
        break;
    }

    bool startedAtBoot = false;
    if (application->getCommandLine().getCount() > 0)
        startedAtBoot = application->getCommandLine().contains("-startup");
    else
        application->handleSilentInstallMark();

    const std::unique_ptr<platform::DesktopBus> bus = platform::DesktopBus::open();
    application->setDesktopBus(bus.get());
    // The display going away ends the windows' loops; the wait below then ends the program.
    platform::setConnectionLostHandler([] {
        displayLost = true;
        platform::postMessage(startupWindow.load(), platform::WM_NULL);
    });

    MainView::Options options;
    options.roots = rootsToWatch(line.watch, stderr);
    if (options.roots.empty()) {
        std::fputs("ostrel: there is nothing to watch (no fixed drive was found)\n", stderr);
        return 1;
    }
    // Each stored setting rewrites the settings file: those writes are the program's own.
    options.ownFiles.push_back(reg::win::RegistryStore::currentUserFile());
    options.exclusions = line.exclusions;

    int signal = 0;
    std::string summary;
    {
        MainView view;
        if (!view.build(*application, *mainWindow, startedAtBoot, std::move(options)))
            return 1;
        gui::win::Window& window = *view.window();
        runningCopy.forwardTo(window.getWindowId());
        runningCopy.display()->completeStartup(startupId);
        // The start-up thread serves the running copy's claim until the window is closed, a stop
        // signal comes or the display is gone; each of them ends its wait, so it sleeps until then.
        platform::Display& startupDisplay = *runningCopy.display();
        startupWindow = runningCopy.windowId();
        window.notifyClosedTo(runningCopy.windowId());
        // A display that cannot wait on the signals has them looked at between short waits.
        const int serveMs = signals.takeThrough(startupDisplay) ? -1 : 10;
        while (!window.isClosed() && !displayLost.load()) {
            startupDisplay.serveOnce(serveMs);
            if ((signal = signals.wait(0)) != 0)
                break;
        }
        // Ended like the session's end: the window closes and the settings are saved.
        if (signal != 0)
            platform::sendMessage(window.getWindowId(), platform::WM_ENDSESSION, 1, 0);
        gui::dialogs::About3::end();
        // The watches and the task end before the summary is taken.
        view.view()->stop();
        summary = view.view()->summary();
    }
    if (line.stats)
        std::fprintf(stderr, "%s\n", summary.c_str());
    if (signal != 0)
        std::fprintf(stderr, "ostrel: stopped by %s\n", platform::StopSignals::nameOf(signal));
    if (displayLost.load())
        std::fputs("ostrel: the X display went away; the settings are saved\n", stderr);
    mainWindow.reset();
    application->saveSettings();
    application.reset();
    return 0;
}

}  // namespace s::app::shell
