#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace s::platform::x11 {

// A 32-bit property of a window (cardinals, atoms, windows) as longs, as Xlib hands them out;
// empty when the property is absent, of another type or not 32-bit.
std::vector<long> cardinals(::Display* x, ::Window window, Atom property, Atom type);

// A window's title: _NET_WM_NAME (UTF-8), else WM_NAME; empty when it has none.
std::string windowTitle(::Display* x, ::Window window, Atom netWmName, Atom utf8String);

}  // namespace s::platform::x11
