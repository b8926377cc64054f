#pragma once

#include "platform/WindowTypes.h"

#include <X11/Xlib.h>

namespace s::platform::x11 {

// The X window of every window of the process, whatever thread made it, so that a window can
// name an owner of another thread (an information window's main window) to the window manager.
namespace handles {

void note(WindowId id, ::Window handle);
void forget(WindowId id);
// 0 when the window is gone.
::Window of(WindowId id);

}  // namespace handles

}  // namespace s::platform::x11
