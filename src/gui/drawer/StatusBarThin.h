#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IStatusBarDrawer.h"

namespace s::gui::drawer::statusbar::win {

// The status bar of the thin look draws nothing (the window's background shows) and prefers a
// bar 13 pixels high.
class Thin final : public IStatusBarDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr int kPreferredHeight = 13;

    int getPreferredHeight() const override { return kPreferredHeight; }
    void paintBar(cairo_t*, const platform::Rect&) override {}
    Colour getColour() const override { return m_colour; }
    void setColour(Colour colour) { m_colour = colour; }

    const char* getClassName() const override { return "s_gui_drawer_statusbar_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override { m_colour = 0; }

private:
    Colour m_colour = 0;
};

}  // namespace s::gui::drawer::statusbar::win
