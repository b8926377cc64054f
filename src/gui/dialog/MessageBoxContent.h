#pragma once

#include "gui/win/MessageBox.h"
#include "platform/WindowTypes.h"

#include <string>
#include <vector>

namespace s::lang {
class Localizer;
}
namespace s::gui::win {
class Box;
class Button;
class Image;
class Label;
}  // namespace s::gui::win

namespace s::gui::dialog {

// The parts of a message box, made of the toolkit's boxes, labels, image and buttons: a caption
// line with the title, the kind's mark beside the word-wrapped text, and the buttons in a row on
// the right, the default one (OK, Yes) first. The root box and every part go back to their pools
// with the window they are added to.
struct MessageBoxContent {
    win::Box* root = nullptr;
    win::Label* title = nullptr;
    win::Image* mark = nullptr;
    win::Label* text = nullptr;
    std::vector<win::Button*> buttons;
    // What each button answers.
    std::vector<bool> answers;
};

// The 96-DPI measures of the layout.
struct MessageBoxMeasures {
    static constexpr int kCaption = 26;
    static constexpr int kPadding = 16;
    static constexpr int kMark = 32;
    static constexpr int kMarkGap = 12;
    static constexpr int kButtonHeight = 26;
    static constexpr int kButtonMinWidth = 80;
    static constexpr int kButtonGap = 8;
    static constexpr int kTextWidth = 420;
    static constexpr int kMinWidth = 220;
};

// The buttons' texts come from the localizer's language when it has them (and follow it), else
// they are the English ones.
MessageBoxContent buildMessageBox(const std::string& title, const std::string& text, win::MessageBoxKind kind,
                                  lang::Localizer* localizer);

// Sizes the parts once they are in a window, measured in its skin, language and scale: the text
// wrapped at kTextWidth (wider, up to the work area, when it would not fit its height; cut when
// not even then), the buttons at least kButtonMinWidth wide. Returns the window's size in the
// display's pixels, within the work area's; edge is the window's client inset on each side.
platform::Point fitMessageBox(MessageBoxContent& content, const platform::Rect& workArea, double scale, int edge);

}  // namespace s::gui::dialog
