#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IStatusBarDrawer.h"

namespace s::gui::drawer::statusbar::win {

// The status bar's look without a skin: a light gradient from top to bottom under a thin line.
class Basic final : public IStatusBarDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr int kPreferredHeight = 20;

    int getPreferredHeight() const override { return kPreferredHeight; }
    void paintBar(cairo_t* cr, const platform::Rect& rect) override;
    Colour getColour() const override;

    const char* getClassName() const override { return "s_gui_drawer_statusbar_win_Basic"; }
    base::IObject* newInstance() const override { return thread::take<Basic>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override {}
};

}  // namespace s::gui::drawer::statusbar::win
