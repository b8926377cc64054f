#pragma once

namespace s::app {

struct CommandLine;

// ostrel --history: prints the recorded changes the command line selects, oldest first, each as
// the console prints a live change (JSON objects with their id first). 0 when done; 2 when the
// file is missing or is not a history this program reads; 1 when it cannot be read or the output
// fails.
int runHistory(const CommandLine& line);

// ostrel --clear-history: deletes every recorded change of the file (unless another process
// records into it: that one is named, and the status is 1).
int runClearHistory(const CommandLine& line);

}  // namespace s::app
