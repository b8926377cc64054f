#include "MenuTesting.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::menuitem::makeMenuItem;
using s::gui::menuitem::makeSeparator;
using s::gui::testing::EventLog;
using s::platform::Point;
using s::platform::Rect;
namespace hl = s::platform::headless;
using s::platform::VK_DOWN;
using s::platform::VK_END;
using s::platform::VK_HOME;
using s::platform::VK_ESCAPE;
using s::platform::VK_RETURN;
using s::platform::VK_RIGHT;
using s::platform::VK_UP;

// Listbox-like menu: "Locate the File" (800), separator, "Skin" submenu (200, 201), "Exit" (990).
PopupMenu* makeTestMenu()
{
    PopupMenu* menu = makePopupMenu("Listbox Popup Menu", nullptr);
    menu->addItem(makeMenuItem("Locate the File", 800));
    menu->addItem(makeSeparator());
    PopupMenu* skins = makePopupMenu("Skin", nullptr);
    skins->addItem(makeMenuItem("White", 200));
    skins->addItem(makeMenuItem("Ivory", 201));
    skins->checkRadioAt(0);
    menu->addSubmenu(skins);
    menu->addItem(makeMenuItem("Exit", 990));
    return menu;
}

class MenuPopupTest : public s::gui::testing::MenuDesk {};

// A right press on the window opens its context menu at the pointer; the release of that press
// chooses nothing; a click on an item chooses it, and the window routes the command to the menu
// after the menu's loop has ended.
TEST_F(MenuPopupTest, ARightClickOpensTheContextMenuAtThePointerAndAClickChooses)
{
    s::thread::PooledPtr<PopupMenu> menu(makeTestMenu());
    owner->setContextMenu(menu.get(), false);
    EventLog commands;
    menu->addListener(&commands);
    const Point at{250, 200};
    Rect opened;
    drive(
        [&] {
            hl::pressButton(*display, 2, at);
            hl::releaseButton(*display, 2, at);
            pump();
        },
        [&] {
            waitForLevels(1);
            opened = popupBounds(0);
            EXPECT_EQ(highlighted(0), -1) << "the opening right click chose and highlighted nothing";
            const Point exit = rowCentre(0, 3);
            move(exit);
            EXPECT_TRUE(eventually([&] { return highlighted(0) == 3; }));
            clickAt(exit);
        });
    EXPECT_EQ(opened.left, at.x);
    EXPECT_EQ(opened.top, at.y);
    EXPECT_EQ(commands.codes(), std::vector<int>{PopupMenu::kCommand});
    EXPECT_EQ(menu->getCommand(), 990);
    EXPECT_EQ(display->capture(), nullptr) << "the pointer is let go";
    EXPECT_EQ(MenuSession::active(), nullptr);
}

// Hovering a submenu row opens the submenu beside it after the delay; a press outside every popup
// closes the whole chain and chooses nothing.
TEST_F(MenuPopupTest, SubmenusOpenBesideTheirRowAndAPressOutsideClosesTheChain)
{
    s::thread::PooledPtr<PopupMenu> menu(makeTestMenu());
    std::int32_t chosen = 0;
    Rect root;
    Rect sub;
    Point row;
    drive([&] { chosen = menu->showBelow(300, 150, owner); },
          [&] {
              waitForLevels(1);
              root = popupBounds(0);
              row = rowCentre(0, 2);
              move(row);
              EXPECT_TRUE(eventually([&] { return highlighted(0) == 2; }));
              EXPECT_EQ(levels(), 1) << "not before the delay";
              system.advanceClock(MenuPanel::kHoverDelayMs + 10);
              waitForLevels(2);
              sub = popupBounds(1);
              // Over the submenu, the row that opened it stays highlighted and both stay open.
              move(rowCentre(1, 1));
              EXPECT_TRUE(eventually([&] { return highlighted(1) == 1; }));
              EXPECT_EQ(highlighted(0), 2);
              EXPECT_EQ(levels(), 2);
              hl::click(*display, 1, {50, 900});
          });
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(menu->getCommand(), -1);
    EXPECT_EQ(root.left, 300);
    EXPECT_EQ(root.top, 150);
    EXPECT_EQ(sub.left, root.right) << "to the right of its popup";
    EXPECT_LE(sub.top, row.y);
    EXPECT_GT(sub.bottom, row.y);
    EXPECT_EQ(display->capture(), nullptr);
}

// Keys as native menus have them: arrows skip separators, Right opens a submenu on its first row,
// Escape closes one level, Enter chooses; the owner (a component here) gets the command.
TEST_F(MenuPopupTest, KeysMoveOpenCloseAndChoose)
{
    s::thread::PooledPtr<PopupMenu> menu(makeTestMenu());
    struct Owner final : Component {
        std::vector<unsigned long> commands;
        s::platform::LResult handleMessage(unsigned code, s::platform::WParam w, s::platform::LParam l) override
        {
            if (code == s::platform::WM_COMMAND)
                commands.push_back(w);
            return Component::handleMessage(code, w, l);
        }
        const char* getClassName() const override { return "test_Owner"; }
        s::base::IObject* newInstance() const override { return new Owner(); }
        void recycle() override { delete this; }
        void reset() override {}
    };
    Owner* list = new Owner();
    owner->add(list);
    std::int32_t chosen = 0;
    drive([&] { chosen = menu->showBelow(200, 200, list); },
          [&] {
              waitForLevels(1);
              key(VK_DOWN);
              key(VK_DOWN);
              EXPECT_TRUE(eventually([&] { return highlighted(0) == 2; })) << "the separator is skipped";
              key(VK_RIGHT);
              waitForLevels(2);
              EXPECT_EQ(highlighted(1), 0);
              key(VK_ESCAPE);
              waitForLevels(1);
              EXPECT_EQ(highlighted(0), 2);
              key('E');
              EXPECT_TRUE(eventually([&] { return highlighted(0) == 3; })) << "E jumps to Exit";
              key(VK_RETURN);
          });
    EXPECT_EQ(chosen, 990);
    EXPECT_EQ(list->commands, std::vector<unsigned long>{990});
    EXPECT_EQ(menu->getCommand(), -1) << "an owner takes the command itself";
    owner->remove(list, true);
}

// Near the screen's bottom-right corner the menu flips above its anchor and its submenu opens to
// the left, all inside the work area (1280 × 1000).
TEST_F(MenuPopupTest, MenusFlipToStayInsideTheWorkArea)
{
    s::thread::PooledPtr<PopupMenu> menu(makeTestMenu());
    Rect root;
    Rect sub;
    drive([&] { menu->showBelow(1270, 990, owner); },
          [&] {
              waitForLevels(1);
              root = popupBounds(0);
              move(rowCentre(0, 2));
              key(VK_RIGHT);
              waitForLevels(2);
              sub = popupBounds(1);
              key(VK_ESCAPE);
              key(VK_ESCAPE);
          });
    EXPECT_EQ(root.bottom, 990) << "above the anchor";
    EXPECT_LE(root.right, 1280);
    EXPECT_EQ(sub.right, root.left) << "to the left of its popup";
    EXPECT_LE(sub.bottom, 1000);
}

// A submenu taller than the work area (80 languages on a 1000-pixel work area) is no higher than
// the work area and scrolls: the keys keep the highlight in view, the wheel moves three items a
// notch, the pointer resting on an arrow keeps moving them, and the last entry can be chosen.
TEST_F(MenuPopupTest, AMenuTallerThanTheWorkAreaScrolls)
{
    s::thread::PooledPtr<PopupMenu> menu(makePopupMenu("View", nullptr));
    menu->addItem(makeMenuItem("Always on Top", 700));
    PopupMenu* languages = makePopupMenu("Language", nullptr);
    constexpr int kCount = 80;
    for (int i = 0; i < kCount; ++i)
        languages->addItem(makeMenuItem("Language " + std::to_string(i), 1000 + i));
    menu->addSubmenu(languages);
    std::int32_t chosen = 0;
    Rect sub;
    drive([&] { chosen = menu->showBelow(300, 150, owner); },
          [&] {
              waitForLevels(1);
              key(VK_DOWN);
              key(VK_DOWN);
              key(VK_RIGHT);
              waitForLevels(2);
              sub = popupBounds(1);
              EXPECT_EQ(highlighted(1), 0);
              EXPECT_EQ(scrollOffset(1), 0);
              EXPECT_TRUE(rowShown(1, 0));
              EXPECT_FALSE(rowShown(1, kCount - 1));

              key(VK_END);
              EXPECT_TRUE(eventually([&] { return highlighted(1) == kCount - 1; }));
              EXPECT_TRUE(rowShown(1, kCount - 1)) << "End shows the last entry";
              const int bottom = scrollOffset(1);
              EXPECT_GT(bottom, 0);
              key(VK_DOWN);
              EXPECT_TRUE(eventually([&] { return highlighted(1) == 0; })) << "Down wraps to the first";
              EXPECT_EQ(scrollOffset(1), 0) << "and shows it";
              key(VK_HOME);
              key(VK_UP);
              EXPECT_TRUE(eventually([&] { return highlighted(1) == kCount - 1 && rowShown(1, kCount - 1); }));

              key(VK_HOME);
              EXPECT_TRUE(eventually([&] { return scrollOffset(1) == 0; }));
              const Point middle{(sub.left + sub.right) / 2, (sub.top + sub.bottom) / 2};
              move(middle);
              hl::turnWheel(*display, -1, middle);
              EXPECT_TRUE(eventually([&] { return scrollOffset(1) > 0; })) << "the wheel scrolls";
              const int notch = scrollOffset(1);
              hl::turnWheel(*display, 1, middle);
              EXPECT_TRUE(eventually([&] { return scrollOffset(1) == 0; }));

              // Resting on the lower arrow: a row at once, then a row per tick, up to the end.
              move({middle.x, sub.bottom - 4});
              EXPECT_TRUE(eventually([&] { return scrollOffset(1) > 0; }));
              EXPECT_LT(scrollOffset(1), notch);
              for (int i = 0; i < 2 * kCount && scrollOffset(1) != bottom; ++i) {
                  const int before = scrollOffset(1);
                  system.advanceClock(MenuPanel::kScrollTickMs);
                  eventually([&] { return scrollOffset(1) != before; });
              }
              EXPECT_TRUE(eventually([&] { return scrollOffset(1) == bottom; })) << "as far as the last entry";
              EXPECT_EQ(highlighted(1), -1) << "the arrow is no row";
              const Point last = rowCentre(1, kCount - 1);
              move(last);
              EXPECT_TRUE(eventually([&] { return highlighted(1) == kCount - 1; }));
              clickAt(last);
          });
    EXPECT_GE(sub.top, 0);
    EXPECT_LE(sub.bottom, 1000) << "no higher than the work area";
    EXPECT_EQ(chosen, 1000 + kCount - 1);
}

// A menu opened while another program holds the pointer grab (a panel still holding its press)
// tries again and opens once the grab is free; when it never comes free the menu closes cleanly.
TEST_F(MenuPopupTest, AGrabHeldElsewhereIsRetriedOrClosesTheMenuCleanly)
{
    s::thread::PooledPtr<PopupMenu> menu(makeTestMenu());
    system.holdGrabElsewhere(true);
    std::int32_t chosen = 0;
    drive([&] { chosen = menu->showBelow(200, 200, owner); },
          [&] {
              waitForLevels(1);
              system.advanceClock(100);
              system.holdGrabElsewhere(false);
              system.advanceClock(20);
              EXPECT_TRUE(eventually([&] {
                  bool grabbed = false;
                  onWindowThread([&] { grabbed = display->capture() != nullptr && hl::holdsGrab(*display->capture()); });
                  return grabbed;
              }));
              clickAt(rowCentre(0, 0));
          });
    EXPECT_EQ(chosen, 800);

    system.holdGrabElsewhere(true);
    drive([&] { chosen = menu->showBelow(200, 200, owner); },
          [&] {
              waitForLevels(1);
              for (int i = 0; i < 60; ++i)
                  system.advanceClock(10);
          });
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(display->capture(), nullptr);
    system.holdGrabElsewhere(false);
}

}  // namespace
