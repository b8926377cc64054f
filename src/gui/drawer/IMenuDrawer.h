#pragma once

#include "gui/base/Colour.h"
#include "gui/base/IDrawer.h"
#include "gui/base/MouseState.h"
#include "gui/text/TextEngine.h"
#include "platform/WindowTypes.h"

#include <string_view>

typedef struct _cairo cairo_t;

namespace s::gui::win {
class FontBase;
class FontSetting;
}  // namespace s::gui::win

namespace s::gui::drawer {

// An entry of a menu bar: its rectangle (the caption with the bar's paddings around it).
struct MenuBarEntry {
    platform::Rect rect;
    std::string_view caption;
    const win::FontBase* font = nullptr;  // the bar's normal font
    // Hover: the pointer is over it; pressed: the button is down on it or its popup is open.
    MouseState state = MouseState::Normal;
};

enum class MenuMark { None, Check, Radio };

// An item of a popup menu.
struct MenuItemFace {
    platform::Rect rect;
    std::string_view text;
    // The font of the item's state: the menu's normal, highlighted or disabled one (they inherit
    // the drawer's settings of those roles).
    const win::FontBase* font = nullptr;
    bool highlighted = false;  // under the pointer or chosen with the keys
    bool enabled = true;
    MenuMark mark = MenuMark::None;
    bool submenu = false;  // opens a submenu: an arrow at the right
    // The keys that do the same, right-aligned before the arrow's column; empty for none.
    std::string_view shortcut;
};

// Menu bars and popup menus: bar entries, the popup's frame, items with their check and radio
// marks and submenu arrows, and separators. Measures are in device pixels at the given scale.
class IMenuDrawer : public IDrawer {
public:
    enum class FontRole { Normal, Highlighted, Disabled };

    virtual Colour getTextColour() const = 0;
    virtual Colour getHighlightColour() const = 0;
    virtual Colour getHighlightTextColour() const = 0;
    virtual const win::FontSetting& getSetting(FontRole role) const = 0;
    // Whether the hot entry of a bar is filled with the highlight colour (off in the skins).
    virtual bool isHotEntryFilled() const = 0;

    // A bar entry's caption (the bar adds its paddings).
    virtual gui::text::Extent measureCaption(std::string_view caption, const win::FontBase& font) const = 0;
    virtual int getItemHeight(const win::FontBase& font, double scale) const = 0;
    virtual int getSeparatorHeight(double scale) const = 0;
    // An item's width: the mark column, the text, the shortcut (when it has one) and the submenu
    // arrow's column.
    virtual int getItemWidth(std::string_view text, std::string_view shortcut, const win::FontBase& font,
                             double scale) const = 0;
    // The frame a popup leaves around its items.
    virtual int getPopupBorder(double scale) const = 0;
    // The strips at the top and bottom of a popup taller than the work area, whose arrows scroll it.
    virtual int getScrollArrowHeight(double scale) const = 0;

    virtual void paintBarEntry(cairo_t* cr, const MenuBarEntry& entry) = 0;
    // A popup's background and frame, under its items.
    virtual void paintPopup(cairo_t* cr, const platform::Rect& rect) = 0;
    virtual void paintItem(cairo_t* cr, const MenuItemFace& item) = 0;
    virtual void paintSeparator(cairo_t* cr, const platform::Rect& rect) = 0;
    // A scroll strip: its arrow in the text colour, or the disabled one at that end of the items.
    virtual void paintScrollArrow(cairo_t* cr, const platform::Rect& rect, bool up, bool enabled) = 0;
};

}  // namespace s::gui::drawer
