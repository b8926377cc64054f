#pragma once

#include "foundation/ListenerList.h"
#include "gui/component/Component.h"
#include "gui/component/IPopupMenu.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/IMenuDrawer.h"
#include "gui/menu/MenuBarTracker.h"
#include "gui/menu/MenuSession.h"
#include "gui/text/Font.h"

#include <array>
#include <string>
#include <vector>

namespace s::gui::menuitem {
class MenuItem;
}

namespace s::gui::win {

class PopupMenu;

// The menu bar: a component with a row of entries, each an item (a click sends its command) or a
// submenu (a press opens its popup below the entry). Hovering another submenu entry while a popup
// is open switches popups, a press on the open entry closes it, and a press within 500 ms of a
// popup closing opens nothing. Commands chosen in its popups are reported by the bar, after the
// popup's loop has ended. Points off the entries let the window beneath have them.
class MenuEx final : public Component, public ICommandMenu, public IMenuBarLink {
public:
    static constexpr int kPoolCapacity = 64;
    // Codes: a command was dispatched (command listeners), the captions follow a new language
    // (language listeners), a popup is about to open (open listeners).
    enum Event { kCommand = 0, kLanguageChanged = 0, kOpening = 1 };
    static constexpr int kDefaultPaddingX = 6;
    static constexpr int kDefaultPaddingY = 3;

    MenuEx();
    ~MenuEx() override;

    // Take ownership; null is ignored.
    void addItem(menuitem::MenuItem* item);
    void addSubmenu(PopupMenu* menu);
    int getEntryCount() const { return static_cast<int>(m_entries.size()); }
    std::string getEntryCaption(int entry) const;
    // The entry's rectangle in the bar.
    platform::Rect getEntryRect(int entry) const;
    PopupMenu* getSubmenuAt(int entry) const;

    bool ownsCommand(std::int32_t commandId) const override;
    bool isChecked(std::int32_t commandId) const;
    bool setChecked(std::int32_t commandId, bool checked);
    void addListener(events::IEventListener* listener) override { m_listeners.add(listener); }
    void dispatchCommand(std::int32_t commandId) override;
    std::int32_t getCommand() const override { return m_command; }
    void addLanguageListener(events::IEventListener* listener) { m_languageListeners.add(listener); }
    void addOpenListener(events::IEventListener* listener) { m_openListeners.add(listener); }

    // Opens the popup of a submenu entry as a press would (the keyboard, tests); returns when it
    // and the popups it switched to have closed.
    void openEntry(int entry);
    int getHotEntry() const { return m_tracker.hotEntry(); }
    int getOpenEntry() const { return m_tracker.openEntry(); }

    void setPaddings(int horizontal, int vertical);
    void setMargins(int left, int top, int right, int bottom);
    void setFontSizeCode(int code);
    void setFontFace(std::string_view face);
    void setFontBold(bool bold);
    void setDrawer(drawer::IMenuDrawer* drawer, bool owned);
    void setFixedWidth(int pixels);
    // The bar may then be laid out narrower than its entries.
    void setNoMinWidth(bool on);
    void setHoverOpens(bool on) { m_tracker.setHoverOpens(on); }
    void setLastEntryRight(bool on);
    // The whole bar is its first entry, its caption underlined.
    void setSingleEntry(bool on);
    // Takes the captions again: submenus' titles and items' texts.
    void refreshTexts();

    int hitTest(platform::Point local) const override;
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    void paint(cairo_t* cr) override;
    void languageChanged() override;

    bool menuPointerMoved(platform::Point screen) override;
    void menuPointerPressed(platform::Point screen) override;

    const char* getClassName() const override { return "s_gui_win_MenuEx"; }
    base::IObject* newInstance() const override { return thread::take<MenuEx>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    int clickPartAt(platform::Point local) const override { return entryAt(local); }
    void clickPartChanged(int part) override;
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;
    void geometryApplied(const platform::Rect& before) override;

private:
    struct Entry {
        menuitem::MenuItem* item = nullptr;  // exactly one of item and menu is set
        PopupMenu* menu = nullptr;
        std::string caption;
        int width = 0;  // caption plus paddings
    };

    int entryAt(platform::Point local) const;
    bool isSubmenu(int entry) const;
    // The next submenu entry from entry in the direction of step, wrapping.
    int neighbour(int entry, int step) const;
    std::int64_t now() const;
    void measure();
    void redrawEntry(int entry);
    void giveBackEntries();

    std::vector<Entry> m_entries;
    MenuBarTracker m_tracker;
    Clickable m_clicks{*this};
    drawer::DrawerSlot<drawer::IMenuDrawer> m_drawer;
    std::array<Font, 2> m_fonts;  // normal and highlighted
    int m_paddingX = kDefaultPaddingX;
    int m_paddingY = kDefaultPaddingY;
    int m_marginLeft = 0;
    int m_marginTop = 0;
    int m_marginRight = 0;
    int m_marginBottom = 0;
    int m_entryHeight = 0;
    bool m_noMinWidth = false;
    bool m_lastEntryRight = false;
    bool m_singleEntry = false;
    bool m_opening = false;
    events::ListenerList m_listeners;
    events::ListenerList m_languageListeners;
    events::ListenerList m_openListeners;
    std::int32_t m_command = -1;
};

// A bar 180 pixels wide with paddings 6 and 3.
MenuEx* makeMenuBar();

}  // namespace s::gui::win
