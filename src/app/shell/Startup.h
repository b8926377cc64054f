#pragma once

namespace s::app::shell {

// The window front-end from start to end: the skinner, the application object, the main
// window's object, the hand-over to a copy already running, "-startup" (or the first-run mark),
// the main view, the wait for its window to close, and the ordered end. The process's exit
// status.
int runWindowFrontEnd(int argc, const char* const* argv);

}  // namespace s::app::shell
