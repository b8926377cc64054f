#pragma once

#include "platform/Display.h"

#include <string>

namespace s::gui::drawer {
class Skinner;
}
namespace s::lang {
class Localizer;
}

namespace s::gui::win {

// The mark beside the text: an information, error or warning mark, or a question mark.
enum class MessageBoxKind { Information, Error, Warning, Question };

struct MessageBoxStyle;

// The box is a toolkit window of label and buttons, made by the dialog layer above the
// toolkit's windows and widgets (which need this layer): the program hands it to its windows
// (WindowServices), which put it in the style of the boxes they show. Without one a box is
// written to standard error as one line and answers false.
using MessageBoxMaker = bool (*)(platform::Display& display, platform::WindowId owner, const std::string& text,
                                 MessageBoxKind kind, const MessageBoxStyle& style);

// What a box is shown in: the current skin of a skinner (the toolkit's default look without
// one), the button texts of a localizer's language (English without one), and a title. A box
// over a window takes the window's skinner, localizer and maker.
struct MessageBoxStyle {
    drawer::Skinner* skinner = nullptr;
    lang::Localizer* localizer = nullptr;
    std::string title = "Ostrel";
    MessageBoxMaker maker = nullptr;
};

// Shows a box, modal to its owner, and returns when it is closed: true for OK and Yes, false for
// No. A question box has no way out but Yes and No; the others close with OK, Escape or the
// desktop's close. Called from any thread: the box is shown on the owner's thread, and the
// caller waits. False at once when the owner is gone.
bool showMessageBox(platform::WindowId owner, const std::string& text, MessageBoxKind kind,
                    const MessageBoxStyle& style = {});

// The same on a user-interface thread, over one of its windows or (owner 0) on its own.
bool showMessageBox(platform::Display& display, platform::WindowId owner, const std::string& text,
                    MessageBoxKind kind, const MessageBoxStyle& style = {});


}  // namespace s::gui::win
