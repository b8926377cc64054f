/*
 * Parses the command line and runs the mode it selects. A parse failure prints the error and usage
 * to stderr and exits with status 2. Help and version print and return 0, while console, history
 * and clear-history go to their own runners. Only the window mode goes on to look for a display
 * before it starts the window front-end.
 */
#include "app/CommandLine.h"
#include "app/ConsoleFrontEnd.h"
#include "app/HistoryCommand.h"
#include "app/Usage.h"
#include "app/shell/Startup.h"
#include "gui/win/DisplayCheck.h"
#include "platform/Display.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    s::app::CommandLine line;
    std::string error;
    if (!s::app::parseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        s::app::printUsage(stderr);
        return 2;
    }
    // Parser notes reach stderr only in the window and console modes; help, version and the
    // history modes print without them.
    if (line.mode == s::app::CommandLine::Mode::Window || line.mode == s::app::CommandLine::Mode::Console) {
        for (const std::string& note : line.notes)
            std::fprintf(stderr, "ostrel: %s\n", note.c_str());
    }
    switch (line.mode) {
    case s::app::CommandLine::Mode::Help:
        s::app::printUsage(stdout);
        return 0;
    case s::app::CommandLine::Mode::Version:
        std::puts("Ostrel 1.11");
        return 0;
    case s::app::CommandLine::Mode::Console:
        return s::app::runConsole(line);
    case s::app::CommandLine::Mode::History:
        return s::app::runHistory(line);
    case s::app::CommandLine::Mode::ClearHistory:
        return s::app::runClearHistory(line);
    case s::app::CommandLine::Mode::Window:
        break;
    }
    // The window front-end needs a display before anything else; the console one does not.
    s::platform::IWindowSystem& system = s::platform::desktopWindowSystem();
    // A nonzero status from the display check becomes the exit status, so the window front-end
    // never starts without a display.
    if (const int status = s::gui::win::checkDisplay(system, stderr); status != 0)
        return status;
    return s::app::shell::runWindowFrontEnd(system, argc, argv, line);
}
