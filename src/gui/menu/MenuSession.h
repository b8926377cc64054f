#pragma once

#include "foundation/IEventListener.h"
#include "gui/component/PopupPlacement.h"
#include "gui/menu/MenuPanel.h"
#include "platform/Display.h"

#include <cstdint>
#include <vector>

namespace s::gui::drawer {
class Skinner;
}

namespace s::gui::win {

class PopupMenu;
class Window;

// What a menu bar that opened a menu hears while it is open: the pointer outside the menu's
// popups comes from the popup's hold on the pointer, so the bar tracks hovering without a timer.
class IMenuBarLink {
public:
    // The pointer moved outside the popups (screen coordinates); true when the bar wants the menu
    // closed to open another entry's.
    virtual bool menuPointerMoved(platform::Point screen) = 0;
    // A press outside the popups (the menu closes after it).
    virtual void menuPointerPressed(platform::Point screen) = 0;

protected:
    ~IMenuBarLink() = default;
};

// One showing of a popup menu and the submenus opened from it: the popups on the owner's thread,
// the pointer and the keyboard held by the first one, and a modal loop until the chain closes.
// The first popup is a popup frame that takes the pointer; submenus open to the side of their row
// without taking it, and the first one's panel routes every pointer message to the popup under
// it. A press outside all of them closes the whole chain.
class MenuSession final : public MenuPanel::Host, public events::IEventListener {
public:
    struct Result {
        std::int32_t command = -1;  // the chosen command, -1 for none
        int barStep = 0;            // -1 or +1: the keys asked for the bar's previous or next entry
        bool barSwitch = false;     // the bar asked to close for another entry (hovering)
    };

    // bar: the menu bar that opened the menu, null for a menu shown on its own.
    MenuSession(PopupMenu& menu, platform::WindowId ownerWindow, drawer::Skinner* skinner, IMenuBarLink* bar);
    ~MenuSession();
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    // Opens the menu at the anchor and returns when it has closed. Nothing opens (the result is
    // empty) without a display on this thread or when the menu has no entries.
    Result run(platform::Point anchor, PopupPlacement placement);

    // The session whose loop runs on this thread (the innermost), null when no menu is open.
    static MenuSession* active();

    // Open levels: 0 is the first popup.
    int levelCount() const { return static_cast<int>(m_levels.size()); }
    Window* popupAt(int level) const;
    MenuPanel* panelAt(int level) const;

    void menuPointer(unsigned code, platform::Point screen) override;
    bool menuKey(unsigned code, int virtualKey) override;
    void menuHoverElapsed(MenuPanel& panel) override;
    bool menuWheel(platform::Point screen, int delta) override;
    void menuScrolled(MenuPanel& panel) override;
    int onEvent(base::IObject* source, int code) override;

private:
    struct Level {
        PopupMenu* menu = nullptr;
        Window* window = nullptr;
        MenuPanel* panel = nullptr;
        // The row whose submenu is open at the next level, -1 for none.
        int openRow = -1;
    };

    // A popup for the menu with its panel, made and measured but not open; no window on failure.
    Level makeLevel(PopupMenu& menu);
    bool openLevel(PopupMenu& menu, platform::Point anchor, PopupPlacement placement);
    // Opens the submenu of a row of the deepest level, beside the row.
    void openSubmenu(int level, int row, bool selectFirst);
    void closeLevelsAfter(int level);
    // Closes every popup and ends the loop; the windows are destroyed once the loop has ended.
    void finish();
    void discardWindows();
    // The deepest level whose popup holds the point, -1 for none.
    int levelAt(platform::Point screen) const;
    // Whether a row can be highlighted or chosen (enabled, no separator).
    static bool selectable(const Level& level, int row);
    void hover(int level, int row);
    void choose(int level, int row);

    PopupMenu& m_menu;
    platform::WindowId m_owner;
    drawer::Skinner* m_skinner;
    IMenuBarLink* m_bar;
    platform::Display* m_display = nullptr;
    std::vector<Level> m_levels;
    std::vector<Window*> m_closed;
    Result m_result;
    bool m_done = false;
    // A row under the pointer counts as chosen on a release only after the pointer moved onto it
    // or a button went down in the menu: the release of the right press that opened a context
    // menu chooses nothing.
    bool m_armed = false;
    // The session this one's loop runs inside of, if any.
    MenuSession* m_outer = nullptr;
};

}  // namespace s::gui::win
