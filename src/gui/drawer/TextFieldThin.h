#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/ITextFieldDrawer.h"
#include "gui/text/FontSetting.h"

#include <array>

namespace s::gui::drawer::textfield::win {

// The colours of a text field.
struct TextFieldColours {
    Colour ground = 0;
    Colour text = 0;
    Colour frame = 0;
    Colour focusFrame = 0;  // both rings of the frame while the field has the keyboard
    Colour selection = 0;
    Colour selectedText = 0;
    Colour disabledGround = 0;
    Colour disabledText = 0;
};

// The flat text field of the thin skins, and in the desktop's colours the look without a skin:
// the ground inside a one-pixel frame, a second ring inside it while the field has the
// keyboard, the text kInset pixels in, the placeholder halfway between the text and the ground,
// the selection and its text, and a caret one pixel wide in the text's colour.
class Thin final : public ITextFieldDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    // At 96 DPI: the frame, the focus ring and a pixel of space.
    static constexpr int kInset = 3;

    Thin() { reset(); }

    void setColours(const TextFieldColours& colours);
    const TextFieldColours& getColours() const { return m_colours; }
    const gui::win::FontSetting& getSetting(FontRole role) const override
    {
        return m_settings[static_cast<std::size_t>(role)];
    }
    int getInset(double scale) const override;
    void paintField(cairo_t* cr, const TextFieldView& view) override;

    const char* getClassName() const override { return "s_gui_drawer_textfield_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    // The desktop's colours: black on white in a grey frame, blue with the keyboard.
    void reset() override;

private:
    TextFieldColours m_colours;
    std::array<gui::win::FontSetting, 3> m_settings;
};

}  // namespace s::gui::drawer::textfield::win
