#pragma once

#include "foundation/IEventListener.h"
#include "foundation/IPoolable.h"
#include "platform/DesktopMenu.h"

#include <cstdint>

namespace s::gui {

class IComponent;

// Something that owns command ids and reports a chosen one to its listeners: a menu bar, a popup
// menu. Listeners are told onEvent(menu, 0) and ask the menu for getCommand().
class ICommandMenu {
public:
    // Whether one of its items (or, recursively, a submenu's) sends the command; negative ids
    // belong to nothing.
    virtual bool ownsCommand(std::int32_t commandId) const = 0;
    // Stores the command and tells the listeners, in registration order.
    virtual void dispatchCommand(std::int32_t commandId) = 0;
    // The last dispatched command, -1 before the first.
    virtual std::int32_t getCommand() const = 0;
    virtual void addListener(events::IEventListener* listener) = 0;

protected:
    ~ICommandMenu() = default;
};

// A menu that pops up: at a screen point, with an owner that receives the chosen command.
class IPopupMenu : public ICommandMenu, public thread::IPoolable {
public:
    // Shows the menu with its top-left corner (below) or its bottom-left corner (above) at the
    // screen point, inside the work area of the monitor there, and returns when it has closed:
    // the chosen command, or -1 when none was chosen. The command is delivered after the menu's
    // loop has ended: to the owner as WM_COMMAND (the command id in wParam; a window routes it to
    // its menus, a component handles it), or, without an owner, by the menu's own
    // dispatchCommand. Called on the owner's thread.
    virtual std::int32_t showBelow(int x, int y, IComponent* owner) = 0;
    virtual std::int32_t showAbove(int x, int y, IComponent* owner) = 0;
    // The menu as the desktop's panel shows it (the tray menu, exported with the window's tray
    // item): its entries with their captions, enabled states, marks and submenus.
    virtual platform::DesktopMenu describe() const { return {}; }

protected:
    ~IPopupMenu() = default;
};

}  // namespace s::gui
