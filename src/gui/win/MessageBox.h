#pragma once

#include "gui/base/Colour.h"
#include "platform/Display.h"

#include <string>

namespace s::gui::win {

// The mark beside the text: an information, error or warning mark, or a question mark.
enum class MessageBoxKind { Information, Error, Warning, Question };

// Colours (the toolkit's 0x00BBGGRR) and texts of a message box; the toolkit passes its skin's.
struct MessageBoxStyle {
    Colour background = fromRgbHex(0xF0F0F0);
    Colour caption = fromRgbHex(0xDCDCDC);
    Colour text = fromRgbHex(0x000000);
    Colour border = fromRgbHex(0x8C8C8C);
    Colour button = fromRgbHex(0xE1E1E1);
    Colour buttonHot = fromRgbHex(0xE5F1FB);
    Colour buttonBorder = fromRgbHex(0xADADAD);
    std::string title = "Ostrel";
    std::string ok = "OK";
    std::string yes = "Yes";
    std::string no = "No";
};

// Shows a box of the toolkit's own drawing, modal to its owner, and returns when it is closed:
// true for OK and Yes, false for No. A question box has no way out but Yes and No; the others
// close with OK, Escape or the desktop's close. Called from any thread: the box is shown on the
// owner's thread, and the caller waits. False at once when the owner is gone.
bool showMessageBox(platform::WindowId owner, const std::string& text, MessageBoxKind kind,
                    const MessageBoxStyle& style = {});

// The same on a user-interface thread, over one of its windows or (owner 0) on its own.
bool showMessageBox(platform::Display& display, platform::WindowId owner, const std::string& text,
                    MessageBoxKind kind, const MessageBoxStyle& style = {});

}  // namespace s::gui::win
