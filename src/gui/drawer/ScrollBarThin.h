#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IScrollBarDrawer.h"

namespace s::gui::drawer::scrollbar::win {

// Scroll bars of the thin look: arrows as glyphs in the line colour (framed while hot, moved a
// pixel while pressed), the track as a line in the second colour (filled while it pages), and
// the thumb filled with the second colour in a frame of the line colour with grip lines, turned
// to the line colour while hot or held.
class Thin final : public IScrollBarDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr int kThickness = 15;

    Thin() { reset(); }

    int getThickness() const override { return m_thickness; }
    void setThickness(int pixels) { m_thickness = pixels; }
    Colour getColour() const override { return m_colour; }
    void setColour(Colour colour) { m_colour = colour; }
    Colour getSecondColour() const override { return m_secondColour; }
    void setSecondColour(Colour colour) { m_secondColour = colour; }

    void paintArrow(cairo_t* cr, const platform::Rect& rect, Arrow arrow, MouseState state, bool enabled) override;
    void paintTrack(cairo_t* cr, const platform::Rect& rect, bool vertical, MouseState state) override;
    void paintThumb(cairo_t* cr, const platform::Rect& rect, bool vertical, MouseState state) override;
    void paintCorner(cairo_t*, const platform::Rect&) override {}

    const char* getClassName() const override { return "s_gui_drawer_scrollbar_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    int m_thickness = kThickness;
    Colour m_colour = 0;
    Colour m_secondColour = 0;
};

}  // namespace s::gui::drawer::scrollbar::win
