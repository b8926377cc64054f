#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IButtonDrawer.h"
#include "gui/text/FontSetting.h"
#include "gui/text/TextDrawer.h"

#include <array>

namespace s::gui::drawer::button::win {

// The button's look without a skin: the desktop's plain push button (a light face in a thin
// frame, blue when hot, pressed or the window's default button), glyphs in the text colour,
// and for the size grip the classic pattern of light and grey dots in the corner.
class Basic final : public IButtonDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Basic();

    void drawButton(cairo_t* cr, const ButtonFace& face) override;
    const gui::win::FontSetting& getSetting(FontRole role) const override
    {
        return m_settings[static_cast<std::size_t>(role)];
    }

    const char* getClassName() const override { return "s_gui_drawer_button_win_Basic"; }
    base::IObject* newInstance() const override { return thread::take<Basic>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    std::array<gui::win::FontSetting, 3> m_settings;
    text::win::Basic m_text;
};

}  // namespace s::gui::drawer::button::win
