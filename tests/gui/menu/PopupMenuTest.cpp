/*
 * Tests PopupMenu's entry model without any window: the item factories, lookups and changes by
 * command id, radio marks by position, recaptioning on a language change, command dispatch to
 * listeners, removal, and the submenu tree. A menu's positions count its submenus and its items
 * together, so captions and marks read every entry by position. makeTwoLanguages supplies an
 * English and German localizer whose text ids the by-id factories resolve.
 */
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "lang/Localizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s::gui::menuitem::makeMenuItem;
using s::gui::menuitem::makeMenuItemById;
using s::gui::menuitem::makeSeparator;
using s::gui::menuitem::MenuItem;
using s::gui::win::makePopupMenu;
using s::gui::win::makePopupMenuById;
using s::gui::win::PopupMenu;
using Mark = PopupMenu::Mark;

using MenuPtr = s::thread::PooledPtr<PopupMenu>;

// A localizer with English and German texts for the ids the tests use.
s::thread::PooledPtr<s::lang::Localizer> makeTwoLanguages()
{
    // The system language is set to English, and the captions read before any selectLanguageByName
    // call are English.
    s::thread::PooledPtr<s::lang::Localizer> localizer(s::thread::take<s::lang::Localizer>());
    localizer->setSystemLanguageName("English");
    const std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> languages = {
        {"English", {{10, "View"}, {11, "Keep on Top"}, {12, "Exit"}, {13, "Refresh"}, {14, "1 Second"}, {15, "5 Seconds"}}},
        {"German", {{10, "Ansicht"}, {11, "Immer oben"}, {12, "Beenden"}, {13, "Aktualisieren"}, {14, "1 Sekunde"},
                    {15, "5 Sekunden"}}},
    };
    for (const auto& [name, texts] : languages) {
        auto* pack = s::thread::take<s::lang::LangPack>();
        // The first argument is the first three letters of the name, such as Eng or Ger.
        pack->setNames(name.substr(0, 3), name, name);
        for (const auto& [id, text] : texts)
            pack->appendText(id, text);
        localizer->appendLanguage(pack);
    }
    return localizer;
}

// Records each event's source menu with the command it reports when told. A source that is not a
// PopupMenu is logged with -2. Every event is expected to carry kCommand.
struct CommandLog final : s::gui::events::IEventListener {
    std::vector<std::pair<PopupMenu*, int>> commands;
    int onEvent(s::base::IObject* source, int code) override
    {
        EXPECT_EQ(code, PopupMenu::kCommand);
        auto* menu = dynamic_cast<PopupMenu*>(source);
        commands.emplace_back(menu, menu != nullptr ? menu->getCommand() : -2);
        return 0;
    }
};

// getEntryCount counts submenus too, so a submenu's title appears here at its position.
std::vector<std::string> captions(const PopupMenu& menu)
{
    std::vector<std::string> all;
    for (int i = 0; i < menu.getEntryCount(); ++i)
        all.push_back(menu.captionAt(i));
    return all;
}

std::vector<Mark> marks(const PopupMenu& menu)
{
    std::vector<Mark> all;
    for (int i = 0; i < menu.getEntryCount(); ++i)
        all.push_back(menu.markAt(i));
    return all;
}

// makeMenuItemById takes a text id, the localizer, a command id and the initial checked state. A
// literal item has text id -1, and a separator has command id -1 and an empty text.
TEST(MenuItemTest, FactoriesGiveCaptionsCommandsAndSeparators)
{
    auto localizer = makeTwoLanguages();
    s::thread::PooledPtr<MenuItem> byId(makeMenuItemById(11, localizer.get(), 100, true));
    EXPECT_EQ(byId->getText(), "Keep on Top");
    EXPECT_EQ(byId->getCommandId(), 100);
    EXPECT_TRUE(byId->isChecked());

    s::thread::PooledPtr<MenuItem> literal(makeMenuItem("Iconic", 7));
    EXPECT_EQ(literal->getText(), "Iconic");
    EXPECT_EQ(literal->getTextId(), -1);
    EXPECT_FALSE(literal->isChecked());

    s::thread::PooledPtr<MenuItem> separator(makeSeparator());
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->getCommandId(), -1);
    EXPECT_TRUE(separator->getText().empty());

    // A literal text does not replace the localizer's text of an item with a text id.
    byId->setText("Something else");
    EXPECT_EQ(byId->getText(), "Keep on Top");
}

// Three items with the same id, one of them in a submenu added first: the menu's own items are
// searched before its submenus, and the first found is the one acted on.
TEST(PopupMenuTest, DuplicateIdsActOnTheFirstFoundOwnItemsBeforeSubmenus)
{
    // The submenu, added first, takes position 0, so the two own items stand at 1 and 2.
    MenuPtr menu(makePopupMenu("Top", nullptr));
    PopupMenu* sub = makePopupMenu("Sub", nullptr);
    sub->addItem(makeMenuItem("in submenu", 5));
    ASSERT_TRUE(menu->addSubmenu(sub));
    menu->addItem(makeMenuItem("first own", 5));
    menu->addItem(makeMenuItem("second own", 5));

    ASSERT_NE(menu->getItemById(5), nullptr);
    EXPECT_EQ(menu->getItemById(5)->getText(), "first own");
    // setChecked and setItemText both act on "first own" only: the second own item and the
    // submenu's item keep no mark and their text.
    EXPECT_TRUE(menu->setChecked(5, true));
    EXPECT_TRUE(menu->setItemText(5, "renamed"));
    EXPECT_EQ(captions(*menu), (std::vector<std::string>{"Sub", "renamed", "second own"}));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::None, Mark::Check, Mark::None}));
    EXPECT_EQ(sub->markAt(0), Mark::None);
    int position = -1;
    EXPECT_TRUE(menu->findPosition(5, &position));
    EXPECT_EQ(position, 1);

    // Only the submenu has id 6: it is found there.
    sub->addItem(makeMenuItem("deep", 6));
    EXPECT_TRUE(menu->ownsCommand(6));
    EXPECT_TRUE(menu->setChecked(6, true));
    EXPECT_TRUE(sub->isChecked(6));
    // findPosition fails for an id found only in a submenu, although ownsCommand and setChecked do
    // reach it there.
    EXPECT_FALSE(menu->findPosition(6, &position));  // positions are the menu's own
}

// Each call reports false, and the captions, marks and enabled state read afterwards show nothing
// changed.
TEST(PopupMenuTest, UnknownAndNegativeIdsReportFalseAndChangeNothing)
{
    MenuPtr menu(makePopupMenu("Top", nullptr));
    menu->addItem(makeMenuItem("Open", 900));
    menu->addItem(makeSeparator());

    EXPECT_FALSE(menu->ownsCommand(901));
    // The separator's id is -1, but a separator sends no command.
    EXPECT_FALSE(menu->ownsCommand(-1));
    EXPECT_FALSE(menu->setChecked(901, true));
    EXPECT_FALSE(menu->setItemEnabled(-1, false));
    EXPECT_FALSE(menu->setItemText(901, "x"));
    EXPECT_FALSE(menu->removeItemById(901));
    EXPECT_FALSE(menu->checkRadioById(901));
    EXPECT_EQ(menu->getItemById(-1), nullptr);
    EXPECT_EQ(captions(*menu), (std::vector<std::string>{"Open", ""}));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::None, Mark::None}));
    EXPECT_TRUE(menu->isEnabledAt(0));
}

// Positions count submenus: an item added after a submenu stands one higher than its index among
// the items, and a radio group checked by position marks the entry at that position.
TEST(PopupMenuTest, RadioGroupsCountSubmenusAsPositions)
{
    // getItemCount leaves out the submenu (3), while getEntryCount includes it (4). B therefore
    // stands at position 2.
    MenuPtr menu(makePopupMenu("Top", nullptr));
    menu->addItem(makeMenuItem("A", 1));
    ASSERT_TRUE(menu->addSubmenu(makePopupMenu("S", nullptr)));
    menu->addItem(makeMenuItem("B", 2));
    menu->addItem(makeMenuItem("C", 3));
    EXPECT_EQ(menu->getItemCount(), 3);
    EXPECT_EQ(menu->getEntryCount(), 4);

    int position = -1;
    ASSERT_TRUE(menu->findPosition(2, &position));
    EXPECT_EQ(position, 2);

    EXPECT_TRUE(menu->checkRadioAt(2));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::None, Mark::None, Mark::Radio, Mark::None}));
    EXPECT_TRUE(menu->getItemById(2)->isRadioChecked());

    // Checking C's radio clears B's, so a radio check keeps one radio mark among these entries.
    EXPECT_TRUE(menu->checkRadioById(3));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::None, Mark::None, Mark::None, Mark::Radio}));
    EXPECT_FALSE(menu->getItemById(2)->isRadioChecked());

    // Out of the menu: nothing changes.
    EXPECT_FALSE(menu->checkRadioAt(4));
    EXPECT_FALSE(menu->checkRadioAt(-1));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::None, Mark::None, Mark::None, Mark::Radio}));
}

// The log-limit menu's form: an item and a separator before the group of positions 2 to 4; a
// range leaves the marks of items outside it alone.
TEST(PopupMenuTest, RadioRangeUpdatesOnlyItsOwnItems)
{
    // checkRadioRange(position, first, last) sets the radio mark at position and clears the other
    // positions from first to last. Clear Log's directly set radio mark at position 0 survives
    // every call.
    MenuPtr menu(makePopupMenu("Keep Logs", nullptr));
    menu->addItem(makeMenuItem("Clear Log", 600));
    menu->addItem(makeSeparator());
    menu->addItem(makeMenuItem("100", 605));
    menu->addItem(makeMenuItem("200", 610));
    menu->addItem(makeMenuItem("300", 620));
    menu->getItemById(600)->setRadioChecked(true);

    EXPECT_TRUE(menu->checkRadioRange(3, 2, 4));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::Radio, Mark::None, Mark::None, Mark::Radio, Mark::None}));
    EXPECT_TRUE(menu->checkRadioRange(4, 2, 4));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::Radio, Mark::None, Mark::None, Mark::None, Mark::Radio}));

    // A position outside its group, or a group past the menu's end, changes nothing.
    EXPECT_FALSE(menu->checkRadioRange(1, 2, 4));
    EXPECT_FALSE(menu->checkRadioRange(2, 2, 14));
    EXPECT_EQ(marks(*menu), (std::vector<Mark>{Mark::Radio, Mark::None, Mark::None, Mark::None, Mark::Radio}));

    // Unchecking takes the radio mark away too.
    EXPECT_TRUE(menu->isChecked(620));
    EXPECT_TRUE(menu->setChecked(620, false));
    EXPECT_EQ(menu->markAt(4), Mark::None);
}

TEST(PopupMenuTest, LanguageChangeRecaptionsEveryItemAndKeepsMarks)
{
    // After selectLanguageByName, the title, the submenu's entry caption and the submenu's own
    // items are all recaptioned. The literal item keeps its text. Check, radio and disabled states
    // are unchanged.
    auto localizer = makeTwoLanguages();
    MenuPtr view(makePopupMenuById(10, localizer.get()));
    PopupMenu* refresh = makePopupMenuById(13, localizer.get());
    refresh->addItem(makeMenuItemById(14, localizer.get(), 501, false));
    refresh->addItem(makeMenuItemById(15, localizer.get(), 505, false));
    refresh->checkRadioAt(1);
    ASSERT_TRUE(view->addSubmenu(refresh));
    view->addItem(makeSeparator());
    view->addItem(makeMenuItemById(11, localizer.get(), 100, true));
    view->addItem(makeMenuItem("Literal", 120));
    view->addItem(makeMenuItemById(12, localizer.get(), 999, false));
    view->setItemEnabled(999, false);

    EXPECT_EQ(view->getTitle(), "View");
    EXPECT_EQ(captions(*view), (std::vector<std::string>{"Refresh", "", "Keep on Top", "Literal", "Exit"}));

    localizer->selectLanguageByName("German");

    EXPECT_EQ(view->getTitle(), "Ansicht");
    EXPECT_EQ(captions(*view), (std::vector<std::string>{"Aktualisieren", "", "Immer oben", "Literal", "Beenden"}));
    EXPECT_EQ(captions(*refresh), (std::vector<std::string>{"1 Sekunde", "5 Sekunden"}));
    EXPECT_EQ(marks(*view), (std::vector<Mark>{Mark::None, Mark::None, Mark::Check, Mark::None, Mark::None}));
    EXPECT_EQ(marks(*refresh), (std::vector<Mark>{Mark::None, Mark::Radio}));
    EXPECT_FALSE(view->isEnabledAt(4));

    // A text id given later follows the language too.
    EXPECT_TRUE(view->setItemTextId(120, 13));
    EXPECT_EQ(view->captionAt(3), "Aktualisieren");
    localizer->selectLanguageByName("English");
    EXPECT_EQ(view->captionAt(3), "Refresh");
}

TEST(PopupMenuTest, DispatchStoresTheCommandAndTellsListenersInOrder)
{
    // getCommand is -1 before any dispatch. After dispatchCommand, each listener logs one event
    // whose source already reports 800, so the command is stored before listeners are told.
    MenuPtr menu(makePopupMenu("Listbox Popup Menu", nullptr));
    menu->addItem(makeMenuItem("Locate the File", 800));
    EXPECT_EQ(menu->getCommand(), -1);
    CommandLog first;
    CommandLog second;
    menu->addListener(&first);
    menu->addListener(&second);
    menu->dispatchCommand(800);
    EXPECT_EQ(first.commands, (std::vector<std::pair<PopupMenu*, int>>{{menu.get(), 800}}));
    EXPECT_EQ(second.commands, first.commands);
    EXPECT_EQ(menu->getCommand(), 800);
}

TEST(PopupMenuTest, RemovingEntriesByPositionIdAndTag)
{
    MenuPtr menu(makePopupMenu("Top", nullptr));
    PopupMenu* sub = makePopupMenu("Sub", nullptr);
    sub->addItem(makeMenuItem("deep", 7));
    menu->addItem(makeMenuItem("A", 1));
    MenuItem* tagged = makeMenuItem("B", 2);
    tagged->setTag(42);
    menu->addItem(tagged);
    ASSERT_TRUE(menu->addSubmenu(sub));
    // insertItem at 0 shifts every entry one higher, so tagged B moves to position 2.
    menu->insertItem(0, makeMenuItem("first", 3));
    EXPECT_EQ(captions(*menu), (std::vector<std::string>{"first", "A", "B", "Sub"}));

    int position = -1;
    EXPECT_TRUE(menu->findPositionByTag(42, &position));
    EXPECT_EQ(position, 2);
    EXPECT_TRUE(menu->removeItemByTag(42));
    // removeItemById searches into the submenu, unlike removeItemAt, whose positions are the
    // menu's own. After the removals only A and Sub remain, so position 5 is out of range.
    EXPECT_TRUE(menu->removeItemById(7));  // found in the submenu
    EXPECT_EQ(sub->getEntryCount(), 0);
    EXPECT_TRUE(menu->removeItemAt(0));
    EXPECT_FALSE(menu->removeItemAt(5));
    EXPECT_EQ(captions(*menu), (std::vector<std::string>{"A", "Sub"}));
    menu->removeAll();
    EXPECT_EQ(menu->getEntryCount(), 0);
}

TEST(PopupMenuTest, SubmenusFormATree)
{
    // addSubmenu sets the child's parent and rejects the menu itself, any ancestor, a child
    // already placed and null. After the rejected adds, top still has its one entry.
    MenuPtr top(makePopupMenu("Top", nullptr));
    PopupMenu* child = makePopupMenu("Child", nullptr);
    ASSERT_TRUE(top->addSubmenu(child));
    EXPECT_EQ(child->getParentMenu(), top.get());
    EXPECT_FALSE(top->addSubmenu(top.get()));
    EXPECT_FALSE(child->addSubmenu(top.get()));  // its own ancestor
    EXPECT_FALSE(top->addSubmenu(child));        // already placed
    EXPECT_FALSE(top->addSubmenu(nullptr));
    // Disabling the submenu shows as position 0 being disabled.
    EXPECT_TRUE(top->setSubmenuEnabled(child, false));
    EXPECT_FALSE(top->isEnabledAt(0));
    EXPECT_EQ(top->submenuAt(0), child);
    EXPECT_EQ(top->getEntryCount(), 1);
}

}  // namespace
