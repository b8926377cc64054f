#include "gui/menu/MenuBarTracker.h"

#include <gtest/gtest.h>

namespace {

using s::gui::win::MenuBarTracker;
using Action = MenuBarTracker::Action;

constexpr bool kSubmenu = true;
constexpr bool kItem = false;

void expectOutcome(MenuBarTracker::Outcome outcome, Action action, int entry)
{
    EXPECT_EQ(outcome.action, action);
    EXPECT_EQ(outcome.entry, entry);
}

// Opens entry's popup by a press at time now, as the bar does.
void openByPress(MenuBarTracker& bar, int entry, std::int64_t now)
{
    const auto outcome = bar.pressed(entry, kSubmenu, now);
    ASSERT_EQ(outcome.action, Action::Open);
    bar.popupOpened(outcome.entry);
}

// With the View popup open, hovering onto the About entry closes View and opens About without a
// click; hovering onto an item entry or back onto the open entry changes nothing.
TEST(MenuBarTrackerTest, HoveringAnotherSubmenuEntrySwitchesPopups)
{
    MenuBarTracker bar;
    expectOutcome(bar.pointerMoved(0, kSubmenu), Action::Repaint, 0);
    openByPress(bar, 0, 10'000);
    EXPECT_EQ(bar.openEntry(), 0);

    expectOutcome(bar.pointerMoved(0, kSubmenu), Action::None, -1);
    expectOutcome(bar.pointerMoved(2, kItem), Action::None, -1);
    expectOutcome(bar.pointerMoved(-1, kItem), Action::None, -1);
    expectOutcome(bar.pointerMoved(1, kSubmenu), Action::ClosePopup, 0);
    EXPECT_EQ(bar.hotEntry(), 1);
    // Further moves over it while View is closing ask for nothing more.
    expectOutcome(bar.pointerMoved(1, kSubmenu), Action::None, -1);

    expectOutcome(bar.popupClosed(10'100), Action::Open, 1);
    bar.popupOpened(1);
    EXPECT_EQ(bar.openEntry(), 1);

    // The switch is no press: closing the About popup now records the time as usual.
    expectOutcome(bar.popupClosed(10'200), Action::Repaint, -1);
    EXPECT_EQ(bar.hotEntry(), -1);
    EXPECT_FALSE(bar.isPopupOpen());
}

// Clicking the open entry closes its popup; clicking it again within half a second does nothing;
// after that it opens again.
TEST(MenuBarTrackerTest, APressWithin500MsOfAPopupClosingOpensNothing)
{
    MenuBarTracker bar;
    openByPress(bar, 0, 1'000);
    expectOutcome(bar.pressed(0, kSubmenu, 2'000), Action::ClosePopup, 0);
    expectOutcome(bar.popupClosed(2'000), Action::Repaint, -1);
    bar.released(0, kSubmenu);

    struct Case {
        std::int64_t at;
        Action action;
    };
    const Case cases[] = {{2'000, Action::Repaint}, {2'499, Action::Repaint}, {2'500, Action::Open}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar.pressed(0, kSubmenu, c.at).action, c.action) << "at " << c.at;
        bar.released(0, kSubmenu);
    }

    // The rule covers every entry, and popups closed by choosing a command too.
    bar.popupOpened(0);
    expectOutcome(bar.popupClosed(5'000), Action::Repaint, -1);
    EXPECT_EQ(bar.pressed(1, kSubmenu, 5'100).action, Action::Repaint);
    bar.released(1, kSubmenu);
    EXPECT_EQ(bar.pressed(1, kSubmenu, 5'600).action, Action::Open);
}

TEST(MenuBarTrackerTest, ItemEntriesSendTheirCommandWhenPressedAndReleasedOnThem)
{
    MenuBarTracker bar;
    expectOutcome(bar.pressed(2, kItem, 0), Action::Repaint, 2);
    EXPECT_TRUE(bar.isPressed());
    expectOutcome(bar.released(2, kItem), Action::Dispatch, 2);
    EXPECT_EQ(bar.hotEntry(), -1);
    EXPECT_FALSE(bar.isPressed());

    // Released elsewhere: nothing is sent.
    bar.pressed(2, kItem, 0);
    EXPECT_EQ(bar.released(3, kItem).action, Action::Repaint);
    bar.pressed(2, kItem, 0);
    EXPECT_EQ(bar.released(-1, kItem).action, Action::Repaint);
    // A release without a press sends nothing either.
    EXPECT_EQ(bar.released(2, kItem).action, Action::Repaint);
}

TEST(MenuBarTrackerTest, HoverOpensAndKeyboardSwitching)
{
    MenuBarTracker bar;
    bar.setHoverOpens(true);
    expectOutcome(bar.pointerMoved(1, kSubmenu), Action::Open, 1);
    bar.popupOpened(1);
    // The keyboard moves along the bar: close, then open the next.
    expectOutcome(bar.switchTo(2), Action::ClosePopup, 1);
    expectOutcome(bar.popupClosed(0), Action::Open, 2);
    bar.popupOpened(2);
    // A press on the bar while a popup is open only closes it, and cancels a pending switch.
    bar.pointerMoved(0, kSubmenu);
    expectOutcome(bar.pressed(0, kSubmenu, 0), Action::ClosePopup, 2);
    expectOutcome(bar.popupClosed(0), Action::Repaint, -1);

    MenuBarTracker closed;
    expectOutcome(closed.switchTo(3), Action::Open, 3);
    closed.pointerMoved(3, kSubmenu);
    expectOutcome(closed.left(), Action::Repaint, -1);
}

}  // namespace
