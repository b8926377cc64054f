/*
 * Builds a message box style from a skin and a localizer. The button texts are looked up first,
 * before the skin is checked, so a window without a usable skin still gets translated buttons. The
 * colours come from the skin's window drawer (background, frame) and text drawer (normal text
 * colour). The caption and the hot button share one tint, mixed from those two colours.
 */
#include "gui/component/MessageBoxLook.h"

#include "gui/drawer/ISkin.h"
#include "gui/text/FontSetting.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"

namespace s::gui::win {

namespace {

// The localizer's empty string counts as no translation: the style keeps the text it already
// holds.
void takeText(lang::Localizer& localizer, int id, std::string& text)
{
    const std::string& translated = localizer.getText(id);
    if (!translated.empty())
        text = translated;
}

}  // namespace

MessageBoxStyle messageBoxStyleOf(const drawer::ISkin* skin, lang::Localizer* localizer)
{
    MessageBoxStyle style;
    if (localizer != nullptr) {
        takeText(*localizer, lang::text::kMessageBoxOk, style.ok);
        takeText(*localizer, lang::text::kMessageBoxYes, style.yes);
        takeText(*localizer, lang::text::kMessageBoxNo, style.no);
    }
    // Without both drawers the early return keeps the translated texts but every colour stays at
    // the style's default.
    if (skin == nullptr || skin->getWindowDrawer() == nullptr || skin->getTextDrawer() == nullptr)
        return style;
    const Colour background = skin->getWindowDrawer()->getBackgroundColour();
    const Colour frame = skin->getWindowDrawer()->getFrameColour();
    style.background = background;
    // The message text takes the colour of the skin's Normal text role, so it matches ordinary
    // text in the window.
    style.text = skin->getTextDrawer()->getSetting(drawer::ITextDrawer::Role::Normal).getTextColour();
    style.border = frame;
    // A quarter of the way to the frame: set apart from the ground, the text still clear on it.
    const Colour tinted = halfway(background, halfway(background, frame));
    style.caption = tinted;
    style.button = background;
    style.buttonHot = tinted;
    style.buttonBorder = frame;
    return style;
}

}  // namespace s::gui::win
