#include "view/FileAccessMenus.h"

#include "gui/drawer/Skinner.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "view/ViewSettings.h"

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace text = lang::text;
using ::s::gui::menuitem::makeMenuItem;
using ::s::gui::menuitem::makeMenuItemById;
using ::s::gui::menuitem::makeSeparator;

win::PopupMenu* makeSkinMenu(::s::gui::drawer::Skinner& skinner, lang::Localizer* localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuSkin, localizer);
    const std::vector<std::string>& names = skinner.getSkinNames();
    const int count = static_cast<int>(std::min<std::size_t>(names.size(), kLastSkinCommand - kFirstSkinCommand + 1));
    for (int i = 0; i < count; ++i)
        menu->addItem(makeMenuItem(names[static_cast<std::size_t>(i)], kFirstSkinCommand + i));
    const int current = skinner.getCurrentIndex();
    if (current >= 0 && current < count)
        menu->checkRadioRange(current, 0, count - 1);
    return menu;
}

win::PopupMenu* makeLanguageMenu(lang::Localizer& localizer)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuLanguage, &localizer);
    const int count = static_cast<int>(localizer.getLanguageCount());
    for (int i = 0; i < count; ++i)
        menu->addItem(makeMenuItem(localizer.getLanguage(static_cast<std::size_t>(i))->getNativeName(), i));
    menu->addItem(makeSeparator());
    menu->addItem(makeMenuItemById(text::kMenuTranslate, &localizer, count, false));
    const int current = localizer.getCurrentLanguageIndex();
    if (current >= 0 && current < count)
        menu->checkRadioRange(current, 0, count - 1);
    return menu;
}

win::PopupMenu* makeRefreshMenu(lang::Localizer* localizer, int checkedItem)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuRefreshFrequency, localizer);
    for (const ValueChoice& choice : kRefreshChoices)
        menu->addItem(makeMenuItemById(choice.textId, localizer, choice.command, false));
    menu->checkRadioRange(checkedItem, 0, static_cast<int>(kRefreshChoices.size()) - 1);
    return menu;
}

win::PopupMenu* makeLimitMenu(lang::Localizer* localizer, int limit)
{
    win::PopupMenu* menu = win::makePopupMenuById(text::kMenuKeepLogsUpTo, localizer);
    menu->addItem(makeMenuItemById(text::kMenuClearLog, localizer, kClearLogCommand, false));
    menu->addItem(makeSeparator());
    for (const ValueChoice& choice : kLogLimitChoices)
        menu->addItem(makeMenuItemById(choice.textId, localizer, choice.command, false));
    const int choice = choiceWithValue(kLogLimitChoices, limit);
    if (choice >= 0)
        menu->checkRadioRange(kLogLimitFirstItem + choice, kLogLimitFirstItem,
                              kLogLimitFirstItem + static_cast<int>(kLogLimitChoices.size()) - 1);
    return menu;
}

}  // namespace s::file::gui::dialogs::fileaccess
