#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IWindowDrawer.h"

namespace s::gui::drawer::window::win {

// The window's look without a skin: its own background colour and, when it asks for one, the
// desktop's sunken two-pixel edge around its client area.
class Basic final : public IWindowDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr int kClientEdge = 2;

    void paintFrame(cairo_t* cr, const WindowFace& face) override;
    void paintBackground(cairo_t* cr, const platform::Rect& rect) override;
    int getClientInset(bool clientEdge) const override { return clientEdge ? kClientEdge : 0; }
    Colour backgroundFor(Colour windowBackground) const override { return windowBackground; }
    std::vector<platform::Rect> region(int, int) const override { return {}; }
    void paintFocus(cairo_t* cr, const platform::Rect& rect) override;
    Colour getBackgroundColour() const override;
    Colour getFrameColour() const override;

    const char* getClassName() const override { return "s_gui_drawer_window_win_Basic"; }
    base::IObject* newInstance() const override { return thread::take<Basic>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override {}
};

}  // namespace s::gui::drawer::window::win
