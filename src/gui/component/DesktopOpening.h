#pragma once

#include <string>

namespace s::gui::win {

class Window;

// Opens a folder (or, with webPage, only an http:// or https:// address) with the desktop's
// handler, without waiting for it. When nothing could open it (no handler, or the handler found
// no program for it) the window says failureText in an error box of its skin, on its own thread;
// nothing is said when the window is gone by then.
void openForWindow(Window& window, const std::string& target, bool webPage, std::string failureText);

}  // namespace s::gui::win
