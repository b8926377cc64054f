#pragma once

#include "platform/DesktopServices.h"

#include <functional>

namespace s::platform {

class DesktopBus;

// Asks the user where to save a file, without blocking the caller: through the desktop portal's
// file chooser when the bus has one, else through zenity or kdialog when installed (found on the
// caller's PATH, started with an argument vector), else answers NoDialog. done runs on the bus
// thread once the user has answered.
void askSaveFile(DesktopBus& bus, const SaveFileRequest& request, std::function<void(SaveFileAnswer)> done);

}  // namespace s::platform
