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

    class Host {
    public:
        // A pointer message, the point in screen coordinates.
        virtual void menuPointer(unsigned code, platform::Point screen) = 0;
        // WM_KEYDOWN and WM_SYSKEYDOWN; true when taken.
        virtual bool menuKey(unsigned code, int virtualKey) = 0;
        // The hover delay of the panel's highlighted submenu row has passed.
        virtual void menuHoverElapsed(MenuPanel& panel) = 0;

    protected:
        ~Host() = default;
    };

    MenuPanel();
    ~MenuPanel() override;

    // Not owned; both outlive the panel's time in its popup.
    void show(PopupMenu* menu, Host* host);
    PopupMenu* menu() const { return m_menu; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The row at a point of the panel, -1 when none (the border, outside).
    int rowAt(platform::Point local) const;
    // The row's rectangle in the panel.
    platform::Rect rowRect(int row) const;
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

    PopupMenu* m_menu = nullptr;
    Host* m_host = nullptr;
    drawer::DrawerSlot<drawer::IMenuDrawer> m_drawer;
    std::array<Font, 3> m_fonts;
    // The rows' rectangles, in position order.
    std::vector<platform::Rect> m_rows;
    int m_highlighted = -1;
};

}  // namespace s::gui::win
