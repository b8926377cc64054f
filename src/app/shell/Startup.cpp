#include "app/shell/Startup.h"

#include "app/CommandLine.h"
#include "app/WatchList.h"
#include "app/about/About3.h"
#include "app/shell/MainView.h"
#include "app/win/AppBase.h"
#include "app/win/AppFrame.h"
#include "app/win/AppWindow.h"
#include "app/win/RunningCopy.h"
#include "gui/component/Window.h"
#include "gui/dialog/MessageBoxDialog.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/DesktopServices.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/StartupId.h"
#include "platform/StopSignals.h"
#include "settings/RegistryStore.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace s::app::shell {

namespace {

std::atomic<bool> displayLost{false};
// The start-up thread's hidden window: a post to it ends that thread's wait.
std::atomic<platform::WindowId> startupWindow{0};

// What the running copy says to a second start that asked to watch something else.
std::string alreadyRunningText(lang::Localizer& localizer, const std::vector<std::string>& roots)
{
    std::string list;
    for (const std::string& root : roots)
        list += (list.empty() ? "" : "\n") + root;
    return lang::fillIn(localizer.getText(lang::text::kAlreadyRunning), {list});
}

}  // namespace

int runWindowFrontEnd(platform::IWindowSystem& system, int argc, const char* const* argv, const CommandLine& line)
{
    // Before any thread starts: the stop signals are taken here (every thread blocks them), and
    // the launcher's start-up id is kept from the programs this one starts.
    platform::StopSignals signals;
    const std::string startupId = platform::takeStartupId();

    // One running copy per display: a second start hands over to the first and ends. The first
    // keeps what it watches; when the second asked for other folders, the first says what it
    // watches and how to watch others.
    std::string error;
    const std::vector<std::string> asked = line.watch.empty() ? std::vector<std::string>() : watchListOf(line.watch, nullptr);
    win::RunningCopy runningCopy;
    switch (runningCopy.claimOrHandOver(system, platform::startupIdTime(startupId),
                                        win::RunningCopy::requestDigest(asked), &error)) {
    case win::RunningCopy::Outcome::HandedOver:
        runningCopy.display()->completeStartup(startupId);
        std::fputs("ostrel: already running on this display: its window comes forward and keeps watching what it "
                   "watches\n",
                   stderr);
        return 0;
    case win::RunningCopy::Outcome::NoDisplay:
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 1;
    case win::RunningCopy::Outcome::Claimed:
        break;
    }

    // The desktop's services for the run; every window is made with them, and every box the
    // windows show is the toolkit's dialog, in their skin and language.
    const std::unique_ptr<platform::DesktopServices> desktop = platform::openDesktopServices("ostrel");
    gui::win::WindowServices services;
    services.windowSystem = &system;
    services.desktop = desktop.get();
    services.messageBoxes = &gui::dialog::runMessageBox;

    thread::PooledPtr<gui::drawer::Skinner> skinner(gui::drawer::skin::makeSkinner());
    thread::PooledPtr<win::AppBase> application(thread::take<win::AppBase>());
    // An installer's first start opens the product page.
    if (!application->initialize(services, skinner.get(), argc, argv, &error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 1;
    }
    thread::PooledPtr<win::AppWindow> mainWindow(thread::take<win::AppWindow>());
    mainWindow->setup(application.get(), "MainWindow", win::AppWindow::Defaults{}, skinner.get());

    bool startedAtBoot = false;
    if (application->getCommandLine().getCount() > 0)
        startedAtBoot = application->getCommandLine().contains("-startup");
    else
        application->handleSilentInstallMark();

    // The display going away ends the windows' loops; the wait below then ends the program.
    platform::setConnectionLostHandler([] {
        displayLost = true;
        platform::postMessage(startupWindow.load(), platform::WM_NULL);
    });

    MainView::Options options;
    options.roots = rootsToWatch(line.watch, stderr);
    const std::vector<std::string> roots = options.roots;
    if (!line.watch.empty())
        options.watchFolders = options.roots;
    if (options.roots.empty()) {
        std::fputs("ostrel: there is nothing to watch (no fixed drive was found)\n", stderr);
        return 1;
    }
    if (!checkExclusionScope(line, options.roots, error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 2;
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
        win::AppFrame& frame = *view.frame();
        if (lang::Localizer* localizer = application->getLocalizer()) {
            runningCopy.onOtherRequest([&window, localizer, &roots] {
                // Worded and shown on the window's thread (in its language), without holding up the
                // start-up thread, which serves the claim.
                platform::invokeLater(window.getWindowId(), [&window, localizer, &roots] {
                    window.showInformation(alreadyRunningText(*localizer, roots));
                });
            });
        }
        runningCopy.forwardTo(window.getWindowId());
        runningCopy.display()->completeStartup(startupId);
        // The start-up thread serves the running copy's claim until the window is closed, a stop
        // signal comes or the display is gone; each of them ends its wait, so it sleeps until then.
        platform::Display& startupDisplay = *runningCopy.display();
        startupWindow = runningCopy.windowId();
        frame.notifyClosedTo(runningCopy.windowId());
        // A display that cannot wait on the signals has them looked at between short waits.
        const int serveMs = signals.takeThrough(startupDisplay) ? -1 : 10;
        while (!frame.isClosed() && !displayLost.load()) {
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
