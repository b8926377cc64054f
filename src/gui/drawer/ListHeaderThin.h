#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IListHeaderDrawer.h"
#include "gui/text/FontSetting.h"

namespace s::gui::drawer::listheader::win {

// The header of the thin look: the strip in the fill colour; each column a flat face with its
// caption and a divider line at its right edge, framed in the line colour while hot, framed with
// the caption moved a pixel down and right while pressed.
class Thin final : public IListHeaderDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Thin() { reset(); }

    // Lines and frames, the strip, the captions.
    void setColours(Colour lines, Colour fill, Colour text);
    Colour getColour() const override { return m_colour; }
    Colour getFillColour() const override { return m_fillColour; }
    Colour getTextColour() const override { return m_setting.getTextColour(); }
    const gui::win::FontSetting& getSetting() const override { return m_setting; }
    int getPreferredHeight(const gui::win::FontBase& font, double scale) const override;
    void paintStrip(cairo_t* cr, const platform::Rect& rect) override;
    void paintCell(cairo_t* cr, const HeaderCell& cell) override;

    const char* getClassName() const override { return "s_gui_drawer_listheader_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    Colour m_colour = 0;
    Colour m_fillColour = 0;
    gui::win::FontSetting m_setting;
};

}  // namespace s::gui::drawer::listheader::win
