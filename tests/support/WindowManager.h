#pragma once

#include <string>

namespace s::testing {

// Starts openbox on the test's display and waits until it manages windows (it keeps a client
// list once its start-up is over). Its process id, or 0 with the reason in *error.
int startOpenbox(std::string* error);
// Ends a window manager started above; nothing for 0.
void stopWindowManager(int pid);

}  // namespace s::testing
