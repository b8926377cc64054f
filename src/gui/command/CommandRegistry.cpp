/*
 * Keeps a window's commands by id and routes every request, from keys, menus or the tray, through
 * run. run checks the enabled state and then marks each followed menu again. makeItem builds menu
 * items from the entries. Once a menu is followed, its check, radio and enabled states come from
 * the commands' own functions. Menu dispatches arrive through onEvent.
 */
#include "gui/command/CommandRegistry.h"

#include "gui/component/IPopupMenu.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"

#include <algorithm>

namespace s::gui {

void CommandRegistry::add(Command command)
{
    const auto same = [&](const Command& other) { return other.id == command.id; };
    // Replacing keeps the command's place in the list, and that order decides which command wins a
    // shared key.
    if (const auto found = std::find_if(m_commands.begin(), m_commands.end(), same); found != m_commands.end())
        *found = std::move(command);
    else
        m_commands.push_back(std::move(command));
}

const Command* CommandRegistry::find(int id) const
{
    const auto found =
        std::find_if(m_commands.begin(), m_commands.end(), [id](const Command& command) { return command.id == id; });
    return found != m_commands.end() ? &*found : nullptr;
}

bool CommandRegistry::run(int id)
{
    const Command* command = find(id);
    if (command == nullptr || !command->run || (command->enabled && !command->enabled()))
        return false;
    // The command may add or replace commands: it runs from a copy of its function.
    const std::function<void()> run = command->run;
    // command may dangle once this returns, so it is not read again.
    run();
    refreshMarks();
    return true;
}

int CommandRegistry::commandForKey(int virtualKey, bool control) const
{
    for (const Command& command : m_commands) {
        for (const KeyChord& key : command.keys) {
            // The first match in registration order wins; eitherControl makes Ctrl irrelevant for
            // that key.
            if (key.virtualKey == virtualKey && (key.control == control || key.eitherControl))
                return command.id;
        }
    }
    return 0;
}

std::string_view CommandRegistry::shortcutText(int id) const
{
    const Command* command = find(id);
    return command != nullptr && !command->keys.empty() ? command->keys.front().text : std::string_view();
}

menuitem::MenuItem* CommandRegistry::makeItem(int id, lang::Localizer* localizer) const
{
    const Command* command = find(id);
    if (command == nullptr)
        return nullptr;
    // A textId of 0 or more is a localized caption; below 0, the command's own text is used.
    menuitem::MenuItem* item = command->textId >= 0 ? menuitem::makeMenuItemById(command->textId, localizer, id, false)
                                                    : menuitem::makeMenuItem(command->text, id);
    if (!command->keys.empty())
        item->setShortcutText(std::string(command->keys.front().text));
    return item;
}

void CommandRegistry::follow(win::PopupMenu& menu)
{
    // Following a menu twice stores it once.
    if (std::find(m_followed.begin(), m_followed.end(), &menu) == m_followed.end())
        m_followed.push_back(&menu);
    mark(menu);
}

void CommandRegistry::unfollow(const win::PopupMenu& menu)
{
    m_followed.erase(std::remove(m_followed.begin(), m_followed.end(), &menu), m_followed.end());
}

void CommandRegistry::takeCommandsOf(ICommandMenu& menu)
{
    menu.addListener(this);
}

int CommandRegistry::onEvent(base::IObject* source, int)
{
    // Any other source is ignored; the command id comes from the menu that fired.
    if (const auto* menu = dynamic_cast<const ICommandMenu*>(source))
        run(menu->getCommand());
    return 0;
}

void CommandRegistry::refreshMarks()
{
    for (win::PopupMenu* menu : m_followed)
        mark(*menu);
}

void CommandRegistry::mark(win::PopupMenu& menu) const
{
    for (int position = 0; position < menu.getEntryCount(); ++position) {
        if (win::PopupMenu* submenu = menu.submenuAt(position)) {
            mark(*submenu);
            continue;
        }
        const menuitem::MenuItem* shown = menu.itemAt(position);
        // Items are matched by the command id each shows; items with no registered command are
        // left alone.
        const Command* command = shown != nullptr ? find(shown->getCommandId()) : nullptr;
        if (command == nullptr)
            continue;
        menuitem::MenuItem* item = menu.getItemById(command->id);
        // A mark is set only when the command has a checked function and the matching mark kind.
        // Enabled is touched only when an enabled function exists, so other states are kept.
        if (command->checked && command->mark == Command::Mark::Check)
            item->setChecked(command->checked());
        else if (command->checked && command->mark == Command::Mark::Radio)
            item->setRadioChecked(command->checked());
        if (command->enabled)
            menu.setItemEnabled(command->id, command->enabled());
    }
}

}  // namespace s::gui
