#pragma once

#include <X11/Xlib.h>

namespace s::platform::x11 {

// Without a window manager nobody keeps windows above others. The process lists its windows
// that must stay above the rest, whatever user-interface thread shows them: those kept on top,
// and above them the popups. Each map or raise of any window of the process raises them again.
namespace top_band {

enum class Band { KeptOnTop = 1, Popup = 2 };

// The window is shown and belongs to the band; it becomes the band's newest (raised last).
void raised(::Window window, Band band);
// The window has left the band (hidden, minimised, no longer kept on top, or destroyed).
void remove(::Window window);
// Raises every listed window through connection x: the bands in order, each band oldest first.
void restack(::Display* x);

}  // namespace top_band

}  // namespace s::platform::x11
