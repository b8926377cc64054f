#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IEventListener.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"
#include "foundation/ListenerList.h"
#include "gui/component/IPopupMenu.h"
#include "gui/component/PopupPlacement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s::lang {
class Localizer;
}

namespace s::gui::menuitem {
class MenuItem;
}

namespace s::gui::win {

// A popup menu: items and submenus in the order they were added (positions count both), a title
// (the caption of its entry in a parent menu or bar), and the listeners told when one of its
// commands is dispatched. It owns its items and submenus and gives them back to their pools.
//
// Operations by command id act on the first item with that id, its own items before those of its
// submenus (searched in order, depth first); they report false and change nothing when no item
// has it. Negative ids belong to no item. Used on its window's user-interface thread.
//
// Shown, it is a chain of popup frames of the toolkit drawn by the skin's menu drawer (see
// IPopupMenu and MenuSession).
class PopupMenu final : public base::IObject, public IPopupMenu, public events::IEventListener {
public:
    static constexpr int kPoolCapacity = 1000;
    // The code listeners are told when a command is dispatched.
    enum Event { kCommand = 0 };
    // What an entry shows beside its caption; the radio mark wins over the check mark.
    enum class Mark { None, Check, Radio };

    PopupMenu() = default;
    ~PopupMenu() override;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Takes ownership; null is ignored. A position past the end (or negative) appends.
    void addItem(menuitem::MenuItem* item);
    void insertItem(int position, menuitem::MenuItem* item);
    // Takes ownership. Refused (false) for null, this menu, one of its ancestors, or a menu that
    // already has a parent.
    bool addSubmenu(PopupMenu* menu);

    // Every entry goes, last first, back to its pool.
    void removeAll();
    // The entry at position (item or submenu) goes back to its pool.
    bool removeItemAt(int position);
    bool removeItemById(std::int32_t commandId);
    // Among this menu's own items.
    bool removeItemByTag(std::int32_t tag);

    menuitem::MenuItem* getItemById(std::int32_t commandId) const;
    // The position, in this menu, of its own first item with that id or tag.
    bool findPosition(std::int32_t commandId, int* position) const;
    bool findPositionByTag(std::int32_t tag, int* position) const;
    // Items only.
    int getItemCount() const;
    // Items and submenus.
    int getEntryCount() const { return static_cast<int>(m_entries.size()); }

    // Whether an item of this menu or, recursively, of a submenu has the id.
    bool ownsCommand(std::int32_t commandId) const override;

    bool setItemEnabled(std::int32_t commandId, bool enabled);
    // Whether the item shows a mark (check or radio).
    bool isChecked(std::int32_t commandId) const;
    // Unchecking also takes the item's radio mark away.
    bool setChecked(std::int32_t commandId, bool checked);
    bool setItemText(std::int32_t commandId, std::string text);
    bool setItemTextId(std::int32_t commandId, std::int32_t textId);
    // The keys shown beside the item (see MenuItem::setShortcutText).
    bool setItemShortcut(std::int32_t commandId, std::string text);
    bool setSubmenuEnabled(const PopupMenu* menu, bool enabled);

    // Radio groups over positions, which count submenus too. The entry at position becomes the
    // group's chosen one: the item there is radio-checked, every other item of the group is not.
    // Positions out of the group or the menu change nothing and report false.
    bool checkRadioAt(int position);
    bool checkRadioRange(int position, int first, int last);
    bool checkRadioById(std::int32_t commandId);

    // Not owned. The menu follows the localizer's language from now on.
    void setLocalizer(lang::Localizer* localizer);
    lang::Localizer* getLocalizer() const { return m_localizer; }
    void setTitle(std::string title);
    // -1 for none; a title id wins over a literal title.
    void setTitleId(std::int32_t textId);
    std::string getTitle() const;
    // Every item with a text id takes the localizer's text again; marks stay as they are.
    void refreshTexts();

    // Told onEvent(this, kCommand) by dispatchCommand, in registration order.
    void addListener(events::IEventListener* listener) override { m_listeners.add(listener); }
    void dispatchCommand(std::int32_t commandId) override;
    // The last dispatched command, -1 before the first.
    std::int32_t getCommand() const override { return m_command; }

    std::int32_t showBelow(int x, int y, IComponent* owner) override;
    std::int32_t showAbove(int x, int y, IComponent* owner) override;
    platform::DesktopMenu describe() const override;

    // The menu this one is a submenu of, null for a top menu.
    PopupMenu* getParentMenu() const { return m_parent; }

    // Reading the entries (for painting and keyboard use); positions out of range read as an
    // empty, disabled separator.
    const menuitem::MenuItem* itemAt(int position) const;
    PopupMenu* submenuAt(int position) const;
    std::string captionAt(int position) const;
    // The item's shortcut text; empty for submenus, separators and items without one.
    std::string shortcutAt(int position) const;
    Mark markAt(int position) const;
    bool isEnabledAt(int position) const;
    bool isSeparatorAt(int position) const;

    int onEvent(base::IObject* source, int code) override;

    const char* getClassName() const override { return "s_gui_win_PopupMenu"; }
    base::IObject* newInstance() const override { return thread::take<PopupMenu>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    struct Entry {
        menuitem::MenuItem* item = nullptr;  // exactly one of item and submenu is set
        PopupMenu* submenu = nullptr;
        bool enabled = true;
    };

    const Entry* entryAt(int position) const;
    // The first item with the id, own items first, then each submenu's, depth first.
    menuitem::MenuItem* findItem(std::int32_t commandId, PopupMenu** owner) const;
    void insertEntry(int position, Entry entry);
    static void giveBack(Entry& entry);
    std::int32_t show(int x, int y, IComponent* owner, PopupPlacement placement);

    std::vector<Entry> m_entries;
    PopupMenu* m_parent = nullptr;
    lang::Localizer* m_localizer = nullptr;
    std::string m_title;
    std::int32_t m_titleId = -1;
    events::ListenerList m_listeners;
    std::int32_t m_command = -1;
};

// Factories; the menu registers with the localizer and takes its title from it (or the literal).
PopupMenu* makePopupMenuById(std::int32_t textId, lang::Localizer* localizer);
PopupMenu* makePopupMenu(std::string title, lang::Localizer* localizer);

}  // namespace s::gui::win
