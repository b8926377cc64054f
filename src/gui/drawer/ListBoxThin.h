#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IListBoxDrawer.h"
#include "gui/text/FontSetting.h"

#include <array>

namespace s::gui::drawer::listbox::win {

// The rows of the thin look: row background (odd rows in the alternate colour when shading is
// on), the selection colour over the whole cell with full-row select or as a band behind the
// text, the icon square, and the text in the row or selected colour.
class Thin final : public IListBoxDrawer {
public:
    static constexpr int kPoolCapacity = 1000;
    // The cell's inner layout at 96 DPI: text and icon inset, the icon square and its top, the
    // gap after the icon, and how far the band runs past the text.
    static constexpr int kInset = 4;
    static constexpr int kIconSide = 13;
    static constexpr int kIconTop = 2;
    static constexpr int kIconGap = 3;
    static constexpr int kBandPast = 4;

    Thin() { reset(); }

    Colour getRowBackground() const override { return m_rowBackground; }
    void setRowBackground(Colour colour) { m_rowBackground = colour; }
    Colour getRowText() const override { return m_settings[0].getTextColour(); }
    void setRowText(Colour colour) { m_settings[0].setTextColour(colour); }
    Colour getSelectionColour() const override { return m_selectionColour; }
    void setSelectionColour(Colour colour) { m_selectionColour = colour; }
    Colour getSelectedText() const override { return m_settings[1].getTextColour(); }
    void setSelectedText(Colour colour) { m_settings[1].setTextColour(colour); }
    Colour getAlternateRowBackground() const override { return m_alternateRowBackground; }
    void setAlternateRowBackground(Colour colour) { m_alternateRowBackground = colour; }
    const gui::win::FontSetting& getSetting(FontRole role) const override
    {
        return m_settings[static_cast<std::size_t>(role)];
    }

    int getCellPadding(bool iconColumn, double scale) const override;
    void paintBackground(cairo_t* cr, const platform::Rect& rect) override;
    void paintCell(cairo_t* cr, const ListCell& cell) override;
    void paintInsertionMark(cairo_t* cr, const platform::Rect& row) override;

    const char* getClassName() const override { return "s_gui_drawer_listbox_win_Thin"; }
    base::IObject* newInstance() const override { return thread::take<Thin>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    Colour m_rowBackground = 0;
    Colour m_selectionColour = 0;
    Colour m_alternateRowBackground = 0;
    std::array<gui::win::FontSetting, 2> m_settings;
};

}  // namespace s::gui::drawer::listbox::win
