/*
 * Builds a message box's components and then sizes them for a screen: buildMessageBox makes a
 * vertical root holding a caption row with the bold title, a body row with the mark image beside
 * the word-wrapped text, and a right-aligned button row, while fitMessageBox reads those same
 * buttons and text to fix their widths and heights. Fit must follow build, since it works on the
 * content build returns. Lengths given to the components are 96-DPI design lengths; the lengths
 * measured from them are pixels at the scale, and designLength converts back.
 */
#include "gui/dialog/MessageBoxContent.h"

#include "gui/base/PaintScale.h"
#include "gui/component/Box.h"
#include "gui/dialog/MessageMark.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Label.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"

#include <algorithm>
#include <cmath>

namespace s::gui::dialog {

namespace {

using namespace win;
using M = MessageBoxMeasures;
constexpr int kNone = -1;

// The pack's text when the localizer's language has it (the button then follows the language),
// else the English one.
Button* makeBoxButton(lang::Localizer* localizer, int textId, const char* english)
{
    // A missing localizer, or an empty text for the id, falls back to the English label.
    const bool translated = localizer != nullptr && !localizer->getText(textId).empty();
    return translated ? makeButtonById(textId, kNone, M::kButtonHeight) : makeButton(english, kNone, M::kButtonHeight);
}

// A 96-DPI length that is at least pixels at the scale.
int designLength(int pixels, double scale)
{
    // Rounding up keeps the scaled length from falling below pixels: 151 pixels at scale 1.5 gives
    // 100.67, so 101. The tiny subtraction stops a quotient that lands a hair above a whole number
    // from climbing one more.
    return static_cast<int>(std::ceil(pixels / scale - 1e-9));
}

}  // namespace

MessageBoxContent buildMessageBox(const std::string& title, const std::string& text, MessageBoxKind kind,
                                  lang::Localizer* localizer)
{
    MessageBoxContent content;
    content.root = makeBox(100, 100, layout::kLeft, layout::kTop, 0, 0, 0, 0, layout::kVertical);

    Box* caption = makeBox(100, kNone, layout::kLeft, layout::kMiddle, 0, 0, M::kButtonGap, 0, layout::kHorizontal);
    caption->setFixedHeight(M::kCaption, false);
    content.title = makeLabel(title, true, 0);
    content.title->setBold(true);
    caption->add(content.title);
    content.root->add(caption);

    Box* body = makeBox(100, kNone, layout::kLeft, layout::kTop, M::kMarkGap, 0, M::kPadding, M::kPadding, layout::kHorizontal);
    content.mark = makeImage(nullptr);
    content.mark->setFixedWidth(M::kMark);
    content.mark->setFixedHeight(M::kMark);
    content.mark->setTransparent(false);  // the mark's corners show the box's ground
    body->add(content.mark);
    content.text = makeLabel(text, false, 0);
    content.text->setWordWrap(true);
    body->add(content.text);
    content.root->add(body);

    Box* row = makeBox(100, kNone, layout::kRight, layout::kTop, M::kButtonGap, 0, M::kPadding, 0, layout::kHorizontal);
    row->setMarginBottom(M::kPadding);
    if (kind == MessageBoxKind::Question) {
        content.buttons = {makeBoxButton(localizer, lang::text::kMessageBoxYes, "Yes"),
                           makeBoxButton(localizer, lang::text::kMessageBoxNo, "No")};
        // The answers match the buttons by index: Yes is true, No is false, and OK is true.
        content.answers = {true, false};
    } else {
        content.buttons = {makeBoxButton(localizer, lang::text::kMessageBoxOk, "OK")};
        content.answers = {true};
    }
    // The first button, Yes or OK, is the default; build always makes at least one, so front() has
    // a button.
    content.buttons.front()->setDefaultStyle(true);
    for (Button* button : content.buttons)
        row->add(button);
    content.root->add(row);
    return content;
}

platform::Point fitMessageBox(MessageBoxContent& content, const platform::Rect& workArea, double scale, int edge)
{
    const auto px = [scale](int length) { return scalePixels(length, scale); };

    int buttonsWidth = 0;
    for (Button* button : content.buttons) {
        const int width = std::max(px(M::kButtonMinWidth), button->getContentPrefWidth());
        button->setFixedWidth(designLength(width, scale));
        buttonsWidth += button->getPreferredWidth() + px(M::kButtonGap);
    }
    buttonsWidth -= px(M::kButtonGap);

    // beside is the row's width apart from the text, and around is the height apart from the
    // text's row. The rooms left for the text never fall below 1 pixel wide or one mark high.
    const int beside = px(M::kPadding) + px(M::kMark) + px(M::kMarkGap) + px(M::kPadding);
    const int around = px(M::kCaption) + 3 * px(M::kPadding) + px(M::kButtonHeight);
    const int roomWidth = std::max(1, workArea.width() - 2 * edge - beside);
    const int roomHeight = std::max(px(M::kMark), workArea.height() - 2 * edge - around);
    const int natural = std::max(1, content.text->getContentPrefWidth());
    const auto wrapAt = [&](int width) {
        content.text->resizeWithin(width, Component::kMaxExtent);
        return platform::Point{width, content.text->getHeight()};
    };
    // The first wrap is at the narrowest of the text's natural width, the design text width and
    // the room. With natural 900, a design width of 400 and room 1200, it wraps at 400; if that is
    // taller than the room, it wraps again at 900.
    platform::Point text = wrapAt(std::min({natural, px(M::kTextWidth), roomWidth}));
    // A long text takes the screen's width before it is cut.
    if (text.y > roomHeight)
        text = wrapAt(std::min(natural, roomWidth));
    // A text still too tall for the room is cut at the room's height.
    text.y = std::min(text.y, roomHeight);
    content.text->setFixedWidth(designLength(text.x, scale));
    content.text->setFixedHeight(designLength(text.y, scale));

    // The box is as wide as the widest of the mark-and-text row, the buttons with their padding,
    // and the minimum width.
    const int width = std::max({beside + text.x, buttonsWidth + 2 * px(M::kPadding), px(M::kMinWidth)});
    const int height = around + std::max(px(M::kMark), text.y);
    // The edge is added on both sides, and the result never exceeds the work area.
    return {std::min(width + 2 * edge, workArea.width()), std::min(height + 2 * edge, workArea.height())};
}

}  // namespace s::gui::dialog
