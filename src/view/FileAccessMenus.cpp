/*
 * Builds the view's popup menus from registered commands. Each maker creates a menu titled by a
 * text id and fills it with items the command registry makes, so a command that is not registered
 * gets no item. Two fillers share the work: addCommands takes a given list of ids, with kSeparator
 * marking a line, and addRun takes consecutive ids up to the first unregistered one. The menus
 * differ only in which ids they list and in what order.
 */
#include "view/FileAccessMenus.h"

#include "gui/command/CommandRegistry.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "view/ViewSettings.h"

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace text = lang::text;

namespace {

void addCommands(win::PopupMenu& menu, const ::s::gui::CommandRegistry& commands, std::initializer_list<int> ids,
                 lang::Localizer* localizer)
{
    for (const int id : ids) {
        // kSeparator is tested before any lookup, so it never reaches the registry.
        if (id == kSeparator)
            menu.addItem(::s::gui::menuitem::makeSeparator());
        else if (::s::gui::menuitem::MenuItem* item = commands.makeItem(id, localizer))
            menu.addItem(item);
    }
}

// The items of the commands from first on, as far as they are registered.
void addRun(win::PopupMenu& menu, const ::s::gui::CommandRegistry& commands, int first, int last,
            lang::Localizer* localizer)
{
    // The run ends at the first id with no registered command, so a gap cuts off the ids after it
    // even if they are registered.
    for (int id = first; id <= last && commands.find(id) != nullptr; ++id)
        menu.addItem(commands.makeItem(id, localizer));
}

}  // namespace

win::PopupMenu* makeCommandMenu(const ::s::gui::CommandRegistry& commands, int titleTextId,
                                std::initializer_list<int> ids, lang::Localizer* localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(titleTextId, localizer);
    addCommands(*menu, commands, ids, localizer);
    return menu;
}

win::PopupMenu* makeAboutMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer)
{
    return makeCommandMenu(commands, text::kMenuAbout,
                           {kAboutCommand, kSeparator, kSoftwarePageCommand, kTellDevelopersCommand, kSeparator,
                            kMoreSoftwareCommand, kSeparator, kCommercialUseCommand},
                           localizer);
}

win::PopupMenu* makeSkinMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuSkin, localizer);
    addRun(*menu, commands, kFirstSkinCommand, kLastSkinCommand, localizer);
    return menu;
}

win::PopupMenu* makeLanguageMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer& localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuLanguage, &localizer);
    const int count = static_cast<int>(localizer.getLanguageCount());
    // Language commands take the ids 0 to count - 1, and the item after the separator uses id
    // count. With three languages this gives ids 0, 1 and 2, a line, then 3.
    addRun(*menu, commands, 0, count - 1, &localizer);
    addCommands(*menu, commands, {kSeparator, count}, &localizer);
    return menu;
}

win::PopupMenu* makeRefreshMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuRefreshFrequency, localizer);
    // Each period's command goes through addCommands alone, so an unregistered one is dropped
    // without ending the menu.
    for (const ValueChoice& choice : kRefreshChoices)
        addCommands(*menu, commands, {choice.command}, localizer);
    return menu;
}

win::PopupMenu* makeLimitMenu(const ::s::gui::CommandRegistry& commands, lang::Localizer* localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuKeepLogsUpTo, localizer);
    // Clear Log and a line come before the limits.
    addCommands(*menu, commands, {kClearLogCommand, kSeparator}, localizer);
    for (const ValueChoice& choice : kLogLimitChoices)
        addCommands(*menu, commands, {choice.command}, localizer);
    return menu;
}

}  // namespace s::file::gui::dialogs::fileaccess
