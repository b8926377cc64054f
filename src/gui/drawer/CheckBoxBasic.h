#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/ICheckBoxDrawer.h"
#include "gui/text/FontSetting.h"

#include <array>

namespace s::gui::drawer::checkbox::win {

// The check box's look without a skin: a white box in a dark frame (blue while hot) with a tick
// when checked, and the caption beside it.
class Basic final : public ICheckBoxDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr int kBoxSide = 13;

    Basic();

    void drawCheckBox(cairo_t* cr, const platform::Rect& rect, std::string_view text, const gui::win::FontBase& font,
                      bool checked, bool enabled, MouseState mouseState) override;
    const gui::win::FontSetting& getSetting(FontRole role) const override
    {
        return m_settings[static_cast<std::size_t>(role)];
    }

    const char* getClassName() const override { return "s_gui_drawer_checkbox_win_Basic"; }
    base::IObject* newInstance() const override { return thread::take<Basic>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    std::array<gui::win::FontSetting, 2> m_settings;
};

}  // namespace s::gui::drawer::checkbox::win
