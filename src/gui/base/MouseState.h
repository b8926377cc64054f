#pragma once

namespace s::gui {

// How a clickable thing (a button, a header cell, a menu entry, a scroll-bar arrow) is shown:
// at rest, with the pointer over it, or with the button held down on it.
enum class MouseState : int { Normal = 0, Hover = 1, Pressed = 2 };

}  // namespace s::gui
