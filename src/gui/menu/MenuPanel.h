#pragma once

#include "gui/component/Component.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/IMenuDrawer.h"
#include "gui/text/Font.h"

#include <array>
#include <vector>

namespace s::gui::win {

class PopupMenu;

// The content of an open popup menu: its rows (items, submenu entries, separators) painted by the
// skin's menu drawer, one of them highlighted. It makes no decisions: pointer messages, keys and
// its hover timer go to its host, the menu's session, which tracks the whole chain of popups.
class MenuPanel final : public Component {
public:
    static constexpr int kPoolCapacity = 64;
    // The delay before hovering a submenu's row opens it.
    static constexpr std::uintptr_t kHoverTimer = 1;
    static constexpr int kHoverDelayMs = 200;
    // While the pointer rests on a scroll arrow, the items move a row per tick.
    static constexpr std::uintptr_t kScrollTimer = 2;
    static constexpr int kScrollTickMs = 50;

    class Host {
    public:
        // A pointer message, the point in screen coordinates.
        virtual void menuPointer(unsigned code, platform::Point screen) = 0;
        // WM_KEYDOWN and WM_SYSKEYDOWN; true when taken.
        virtual bool menuKey(unsigned code, int virtualKey) = 0;
        // The hover delay of the panel's highlighted submenu row has passed.
        virtual void menuHoverElapsed(MenuPanel& panel) = 0;
        // A wheel turn (the point in screen coordinates); true when taken.
        virtual bool menuWheel(platform::Point screen, int delta) = 0;
        // The panel's items moved (its rows are elsewhere now).
        virtual void menuScrolled(MenuPanel& panel) = 0;

    protected:
        ~Host() = default;
    };

    MenuPanel();
    ~MenuPanel() override;

    // Not owned; both outlive the panel's time in its popup.
    void show(PopupMenu* menu, Host* host);
    PopupMenu* menu() const { return m_menu; }
    // The most the panel may be high (the work area's height; 0 for no limit). A menu taller than
    // that scrolls: arrows at its ends, the wheel, and the keys keeping the highlight in view.
    void limitHeight(int height);
    bool isScrolling() const { return m_arrowHeight > 0; }
    // How far the items are scrolled, in pixels from the first.
    int scrollOffset() const { return m_scroll; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The row at a point of the panel, -1 when none (the border, the scroll arrows, outside).
    int rowAt(platform::Point local) const;
    // The row's rectangle in the panel, where it is now (above or below the panel's view when
    // scrolled out of it).
    platform::Rect rowRect(int row) const;
    // Whether the row lies wholly in the panel's view.
    bool isRowShown(int row) const;
    // -1 over the upper scroll arrow, +1 over the lower one, else 0.
    int scrollArrowAt(platform::Point local) const;
    // Moves the items by pixels (down the menu when positive), within their ends; whether they moved.
    bool scrollBy(int pixels);
    // Scrolls the least that shows the row whole.
    void reveal(int row);
    // While the pointer rests on an arrow (direction -1 or +1), the items keep moving; 0 stops.
    void scrollWhileOver(int direction);
    // The height of an item: a step of the arrows and the wheel.
    int itemHeight() const { return m_itemHeight; }
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int row);
    // Starts (or stops, for no row) the hover delay of the highlighted row.
    void startHoverDelay();
    void stopHoverDelay();

    // While its popup is open, the first panel of a menu holds the pointer, so that it hears every
    // move and press, over the other popups of the chain and the menu bar too.
    void takePointer() { captureMouse(); }

    int hitTest(platform::Point local) const override;
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    bool isFocusable() const override { return true; }
    bool takeKey(unsigned code, platform::WParam virtualKey, platform::LParam bits) override;
    bool takeWheel(platform::Point screen, int delta) override;
    void paint(cairo_t* cr) override;

    const char* getClassName() const override { return "s_gui_win_MenuPanel"; }
    base::IObject* newInstance() const override { return thread::take<MenuPanel>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;

private:
    // Fonts by state: normal, highlighted, disabled.
    enum FontIndex { kNormal = 0, kHighlighted = 1, kDisabled = 2 };

    void measure();
    // The part of the panel the rows show in (between the arrows while scrolling).
    platform::Rect view() const;
    int scrollLimit() const;

    PopupMenu* m_menu = nullptr;
    Host* m_host = nullptr;
    drawer::DrawerSlot<drawer::IMenuDrawer> m_drawer;
    std::array<Font, 3> m_fonts;
    // The rows' rectangles in position order, as if the panel showed them all.
    std::vector<platform::Rect> m_rows;
    int m_highlighted = -1;
    int m_heightLimit = 0;
    int m_itemHeight = 0;
    // While scrolling: the arrows' strips, the items' offset, and the arrow the pointer rests on.
    int m_arrowHeight = 0;
    int m_scroll = 0;
    int m_scrollDirection = 0;
};

}  // namespace s::gui::win
