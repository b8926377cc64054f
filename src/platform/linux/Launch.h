#pragma once

#include "platform/DesktopServices.h"

#include <string>

namespace s::platform {

// Opens a document, folder or address with the desktop's handler (xdg-open), without waiting
// for it; the handler is started with an argument vector, never through a shell, and reaped
// when it ends. False when it could not be started.
bool openWithDesktop(const std::string& target, OpenedCallback opened = {});

// Opens a web page (an http:// or https:// address, ASCII case ignored) with the desktop's
// handler; anything else is refused (false), so that no file is ever handed to a handler that
// might run it.
bool openWebPage(const std::string& address, OpenedCallback opened = {});

}  // namespace s::platform
