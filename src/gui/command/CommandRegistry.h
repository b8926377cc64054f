#pragma once

#include "foundation/IEventListener.h"
#include "gui/command/Command.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace s::lang {
class Localizer;
}
namespace s::gui {
class ICommandMenu;
}
namespace s::gui::menuitem {
class MenuItem;
}
namespace s::gui::win {
class PopupMenu;
}

namespace s::gui {

// Every command of a window, each once: the menus, the keys, the buttons and the tray's menu read
// it. Whoever owns a command adds it (the view its own, the shell its own); menus are made from
// the entries by id and marked from their states after every command that runs through here.
// Used on its window's thread.
class CommandRegistry final : public events::IEventListener {
public:
    // Adds the command, or replaces the one with its id.
    void add(Command command);
    const Command* find(int id) const;
    // Runs the command when it is there and enabled, then marks the followed menus again; false
    // otherwise.
    bool run(int id);

    // The command of a key (with Ctrl held or not); 0 for none.
    int commandForKey(int virtualKey, bool control) const;
    // The first key of a command as a menu shows it ("Ctrl+E"); empty for none.
    std::string_view shortcutText(int id) const;

    // A menu item of the command: its caption (by text id in the localizer's language, or its
    // own text), its first key, its mark as it is now. Null for an unknown id.
    menuitem::MenuItem* makeItem(int id, lang::Localizer* localizer) const;
    // The menu's items of registered commands take their marks and enabled states from the
    // commands now, and again after every command run here; submenus too.
    void follow(win::PopupMenu& menu);
    void unfollow(const win::PopupMenu& menu);
    void refreshMarks();
    // The commands the menu (a popup, a menu bar, the tray's) dispatches run here.
    void takeCommandsOf(ICommandMenu& menu);

    int onEvent(base::IObject* source, int code) override;

private:
    void mark(win::PopupMenu& menu) const;

    std::vector<Command> m_commands;
    std::vector<win::PopupMenu*> m_followed;
};

}  // namespace s::gui
