#pragma once

#include "foundation/ClassPool.h"
#include "gui/drawer/IMenuDrawer.h"
#include "gui/text/FontSetting.h"

#include <array>

namespace s::gui::drawer::menu::win {

// Menus: bar entries with their captions moved a pixel up and left while hot and down and right
// while pressed or open (and filled with the highlight colour when that is on); popups on the
// third colour in a frame of the highlight colour, items in the text colour, the highlighted one
// filled with the highlight colour and written in the third colour; check marks as ticks and
// radio marks as dots in the mark column, submenu arrows at the right, separators as lines.
class Basic final : public IMenuDrawer {
public:
    static constexpr int kPoolCapacity = 1000;

    Basic() { reset(); }

    // The text, the highlight, and the third colour: the highlighted text and the popup's ground.
    void setColours(Colour text, Colour highlight, Colour third);
    Colour getTextColour() const override { return setting(FontRole::Normal).getTextColour(); }
    Colour getHighlightColour() const override { return m_highlight; }
    Colour getHighlightTextColour() const override { return setting(FontRole::Highlighted).getTextColour(); }
    const gui::win::FontSetting& getSetting(FontRole role) const override { return setting(role); }
    void setHotEntryFilled(bool on) { m_hotEntryFilled = on; }
    bool isHotEntryFilled() const override { return m_hotEntryFilled; }

    gui::text::Extent measureCaption(std::string_view caption, const gui::win::FontBase& font) const override;
    int getItemHeight(const gui::win::FontBase& font, double scale) const override;
    int getSeparatorHeight(double scale) const override;
    int getItemWidth(std::string_view text, std::string_view shortcut, const gui::win::FontBase& font,
                     double scale) const override;
    int getPopupBorder(double scale) const override;
    int getScrollArrowHeight(double scale) const override;

    void paintBarEntry(cairo_t* cr, const MenuBarEntry& entry) override;
    void paintPopup(cairo_t* cr, const platform::Rect& rect) override;
    void paintItem(cairo_t* cr, const MenuItemFace& item) override;
    void paintSeparator(cairo_t* cr, const platform::Rect& rect) override;
    void paintScrollArrow(cairo_t* cr, const platform::Rect& rect, bool up, bool enabled) override;

    const char* getClassName() const override { return "s_gui_drawer_menu_win_Basic"; }
    base::IObject* newInstance() const override { return thread::take<Basic>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    const gui::win::FontSetting& setting(FontRole role) const { return m_settings[static_cast<std::size_t>(role)]; }

    Colour m_highlight = 0;
    Colour m_ground = 0;
    bool m_hotEntryFilled = true;
    std::array<gui::win::FontSetting, 3> m_settings;
};

}  // namespace s::gui::drawer::menu::win
