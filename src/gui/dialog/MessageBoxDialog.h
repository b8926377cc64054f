#pragma once

#include "gui/win/MessageBox.h"

namespace s::gui::dialog {

// The box on a user-interface thread: a toolkit window of the owner's skinner and localizer (as
// the style gives them) holding the box's content, centred on its owner inside the owner's work
// area (on the pointer's monitor without one), modal to the owner and above it when the owner
// keeps on top. The default button has the focus: Enter and Space press the focused button, Tab
// moves between the buttons, Escape and the desktop's close end a box that is no question, Y and
// N answer a question. Returns when the box is closed; false when it could not be made. The
// program's windows are given it as their message boxes (WindowServices).
bool runMessageBox(platform::Display& display, platform::WindowId owner, const std::string& text,
                   win::MessageBoxKind kind, const win::MessageBoxStyle& style);

}  // namespace s::gui::dialog
