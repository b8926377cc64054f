/*
 * Tests a menu bar in a headless desk. The fixture builds a bar with two submenu entries, View
 * (which nests a Refresh Frequency radio submenu) and About, plus one item entry, Help. It places
 * the bar in a horizontal box on the owner window and logs the bar's commands. Tests that open a
 * popup pass drive two steps: one that opens the popup and one that acts on it while it is shown.
 * Outside a popup, clicks, keys and time are driven directly through the headless display.
 */
#include "MenuTesting.h"
#include "gui/component/Box.h"
#include "gui/menu/MenuEx.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::menuitem::makeMenuItem;
using s::gui::menuitem::makeMenuItemById;
using s::gui::testing::EventLog;
using s::platform::Point;
using s::platform::Rect;
namespace hl = s::platform::headless;

class MenuBarTest : public s::gui::testing::MenuDesk {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides the owner window that the bar is added to
        // below.
        MenuDesk::SetUp();
        bar = makeMenuBar();
        PopupMenu* view = makePopupMenu("View", nullptr);
        view->addItem(makeMenuItem("Keep on Top", 100));
        PopupMenu* refresh = makePopupMenu("Refresh Frequency", nullptr);
        refresh->addItem(makeMenuItem("Real Time", 501));
        refresh->addItem(makeMenuItem("1 Second", 500));
        // Marks "1 Second" (500) with the radio mark: the first test reads it back through
        // isChecked(500), and the commands test moves it to 501.
        refresh->checkRadioAt(1);
        view->addSubmenu(refresh);
        view->addItem(makeMenuItem("Exit", 999));
        PopupMenu* about = makePopupMenu("About", nullptr);
        about->addItem(makeMenuItem("Version Information", 10000));
        bar->addSubmenu(view);
        bar->addSubmenu(about);
        // Entry 2 is an item entry: a click dispatches 42 with no popup, and Right from About
        // passes over it.
        bar->addItem(makeMenuItem("Help", 42));
        Box* row = makeBox(100, -1, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
        row->add(bar);
        owner->add(row);
        owner->setMenuBar(bar);
        bar->addListener(&commands);
        pump();
    }

    // The screen point in the middle of an entry, and its bottom-left corner.
    Point entryCentre(int entry) const
    {
        const Rect r = bar->getEntryRect(entry);
        // Adds the entry's middle to the bar's screen origin: an entry spanning 0..60 by 0..20
        // gives the bar's screen x + 30 and y + 10.
        return {bar->getScreenX() + (r.left + r.right) / 2, bar->getScreenY() + (r.top + r.bottom) / 2};
    }
    Point entryBottomLeft(int entry) const
    {
        const Rect r = bar->getEntryRect(entry);
        // The bottom-left corner is where an opened popup's top-left corner is expected to land in
        // the hover test.
        return {bar->getScreenX() + r.left, bar->getScreenY() + r.bottom};
    }
    // A click on an entry and the loop of the popup it opens.
    std::function<void()> clickEntry(int entry)
    {
        // Returned as a callable so that drive can run it as the step that opens a popup; pump
        // lets the click be handled.
        return [this, entry] {
            clickAt(entryCentre(entry));
            pump();
        };
    }
    int openEntry()
    {
        // -2 is never one of the values the tests wait for, and it is not -1, which stands for no
        // open entry.
        int entry = -2;
        // Read through onWindowThread because the tests poll it from within a drive step while a
        // popup is open.
        onWindowThread([&] { entry = bar->getOpenEntry(); });
        return entry;
    }

    MenuEx* bar = nullptr;
    EventLog commands;
};

TEST_F(MenuBarTest, EntriesAreLaidOutWithTheirPaddingsAndOwnTheirMenusCommands)
{
    EXPECT_EQ(bar->getWidth(), 180) << "the bar's fixed width";
    EXPECT_EQ(bar->getEntryCount(), 3);
    const Rect view = bar->getEntryRect(0);
    const Rect about = bar->getEntryRect(1);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(about.left, view.right);
    EXPECT_EQ(view.height(), about.height());
    EXPECT_TRUE(bar->ownsCommand(999));
    EXPECT_TRUE(bar->ownsCommand(500)) << "in a submenu of a submenu";
    EXPECT_TRUE(bar->ownsCommand(42));
    EXPECT_FALSE(bar->ownsCommand(7));
    EXPECT_TRUE(bar->isChecked(500));
    EXPECT_TRUE(bar->setChecked(100, true));
    EXPECT_TRUE(bar->isChecked(100));
    // Off the entries, the point belongs to what lies beneath.
    EXPECT_EQ(bar->hitTest({170, view.top + 2}), s::platform::HTTRANSPARENT);
    EXPECT_EQ(bar->hitTest({view.left + 2, view.top + 2}), s::platform::HTCLIENT);

    // An item entry sends its command on a click; the window routes commands to the bar first.
    clickAt(entryCentre(2));
    pump();
    EXPECT_EQ(commands.codes(), std::vector<int>{MenuEx::kCommand});
    EXPECT_EQ(bar->getCommand(), 42);
    // 999 is Exit inside View's popup; the bar reports it even though no popup is open.
    owner->getNativeWindow()->send(s::platform::WM_COMMAND, 999);
    EXPECT_EQ(bar->getCommand(), 999);
}

// A click opens the View popup below its entry; hovering the About entry closes it and opens the
// About popup without a click; a press on the open entry closes it; a press within half a second
// opens nothing; after that it opens again.
TEST_F(MenuBarTest, HoverSwitchesPopupsAndThe500MsRuleHolds)
{
    EventLog opening;
    bar->addOpenListener(&opening);
    Rect viewPopup;
    Rect aboutPopup;
    drive(clickEntry(0),
        [&] {
            waitForLevels(1);
            viewPopup = popupBounds(0);
            move(entryCentre(1));
            // Polled because hovering first closes View and only then opens About; levels() == 1
            // makes sure just one popup is shown.
            EXPECT_TRUE(eventually([&] { return openEntry() == 1 && levels() == 1; }));
            aboutPopup = popupBounds(0);
            // A press on the open entry closes its popup, which ends the popup's loop and records
            // the closing time.
            hl::click(*display, 1, entryCentre(1));
        });
    EXPECT_EQ(Point(viewPopup.left, viewPopup.top), entryBottomLeft(0));
    EXPECT_EQ(Point(aboutPopup.left, aboutPopup.top), entryBottomLeft(1));
    EXPECT_EQ(opening.codes(), (std::vector<int>{MenuEx::kOpening, MenuEx::kOpening}));
    EXPECT_EQ(bar->getOpenEntry(), -1);

    // Within 500 ms of the popup closing a press opens nothing.
    advance(400);
    clickAt(entryCentre(1));
    pump();
    EXPECT_EQ(opening.codes().size(), 2u);
    // The ignored press must not leave the capture with any window other than the owner.
    EXPECT_EQ(display->capture() == nullptr || display->capture() == owner->getNativeWindow(), true);

    advance(100);
    drive(clickEntry(1),
        [&] {
            waitForLevels(1);
            key(s::platform::VK_ESCAPE);
        });
    EXPECT_EQ(opening.codes().size(), 3u);
    // Escape closes the popup without choosing, so no command is logged.
    EXPECT_TRUE(commands.codes().empty());
}

// A command chosen in a popup the bar opened is reported by the bar; a radio item chosen moves the
// mark when the listener checks it.
TEST_F(MenuBarTest, CommandsOfItsPopupsAreReportedByTheBarAfterTheLoop)
{
    struct Radio final : s::gui::events::IEventListener {
        MenuEx* bar = nullptr;
        bool popupOpenWhileTold = true;
        int onEvent(s::base::IObject*, int) override
        {
            // Expected to be false: the listener is told only after the menu session has ended.
            popupOpenWhileTold = MenuSession::active() != nullptr;
            PopupMenu* view = bar->getSubmenuAt(0);
            PopupMenu* refresh = view->submenuAt(1);
            // Moves the radio mark to the chosen command. Without this listener the mark would
            // stay on 500.
            refresh->checkRadioById(bar->getCommand());
            return 0;
        }
    } radio;
    radio.bar = bar;
    bar->addListener(&radio);
    drive(clickEntry(0),
        [&] {
            waitForLevels(1);
            key(s::platform::VK_DOWN);
            key(s::platform::VK_DOWN);
            key(s::platform::VK_RIGHT);
            waitForLevels(2);
            // Row 0 of the second-level popup is Real Time, so the command is 501.
            clickAt(rowCentre(1, 0));
        });
    EXPECT_EQ(bar->getCommand(), 501);
    EXPECT_FALSE(radio.popupOpenWhileTold) << "told after the menu's loop";
    PopupMenu* refresh = bar->getSubmenuAt(0)->submenuAt(1);
    EXPECT_EQ(refresh->markAt(0), PopupMenu::Mark::Radio);
    EXPECT_EQ(refresh->markAt(1), PopupMenu::Mark::None);
}

TEST_F(MenuBarTest, TheKeysMoveAlongTheBarFromAnOpenPopup)
{
    drive(clickEntry(0),
        [&] {
            waitForLevels(1);
            key(s::platform::VK_RIGHT);
            EXPECT_TRUE(eventually([&] { return openEntry() == 1; }));
            // From About, Right skips the Help item entry and wraps around to View.
            key(s::platform::VK_RIGHT);  // the item entry is passed over
            EXPECT_TRUE(eventually([&] { return openEntry() == 0; }));
            key(s::platform::VK_LEFT);
            EXPECT_TRUE(eventually([&] { return openEntry() == 1; }));
            key(s::platform::VK_ESCAPE);
        });
    EXPECT_EQ(bar->getOpenEntry(), -1);
}

TEST_F(MenuBarTest, ALanguageChangeRecaptionsTheEntries)
{
    auto localizer = s::gui::testing::makeLocalizer(
        {{"eng", "English", {{609000, "View"}, {609100, "Keep on Top"}}},
         {"ger", "German", {{609000, "Ansicht"}, {609100, "Immer oben"}}}});
    MenuEx* localized = makeMenuBar();
    PopupMenu* view = makePopupMenuById(609000, localizer.get());
    view->addItem(makeMenuItemById(609100, localizer.get(), 100, true));
    localized->addSubmenu(view);
    // The item entry uses id 609100 too, so after the switch it reads "Immer oben".
    localized->addItem(makeMenuItemById(609100, localizer.get(), 101, false));
    owner->add(localized);
    owner->bindLocalizer(localizer.get());
    EventLog languages;
    localized->addLanguageListener(&languages);
    const int before = localized->getEntryRect(0).width();
    localizer->selectLanguageByName("German");
    EXPECT_EQ(localized->getEntryCaption(0), "Ansicht");
    EXPECT_EQ(localized->getEntryCaption(1), "Immer oben");
    // "Ansicht" is longer than "View", so the entry is laid out wider.
    EXPECT_GT(localized->getEntryRect(0).width(), before);
    EXPECT_EQ(languages.codes(), std::vector<int>{MenuEx::kLanguageChanged});
    EXPECT_EQ(view->markAt(0), PopupMenu::Mark::Check);
    owner->remove(localized, true);
    // Unbound before the local localizer is destroyed at the end of the test.
    owner->bindLocalizer(nullptr);
}

}  // namespace
