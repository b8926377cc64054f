#pragma once

namespace s::app {
struct CommandLine;
}
namespace s::platform {
class IWindowSystem;
}

namespace s::app::shell {

// The window front-end from start to end: the skinner, the application object, the main
// window's object, the hand-over to a copy already running, "-startup" (or the first-run mark),
// the main view on the fixed drives (or the folders of --watch), the wait for its window to
// close, and the ordered end (with --stats, the view's summary on standard error), on the window
// system whose display was found. The process's exit status.
int runWindowFrontEnd(platform::IWindowSystem& system, int argc, const char* const* argv, const CommandLine& line);

}  // namespace s::app::shell
