// Popup frames: placement inside the work area, closing on Escape, outside presses and the
// loss of the activation or the pointer, the grab held elsewhere, owners on other threads.
#include "ToolkitTesting.h"
#include "gui/component/PopupPlacement.h"
#include "gui/widgets/Button.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::platform::Point;
using s::platform::Rect;
namespace hl = s::platform::headless;
using namespace s::platform;

// One placement case: where the popup is anchored, which side is asked for, and the frame it
// should get.
struct PlacementCase {
    const char* name;
    Point anchor;
    PopupPlacement placement;
    Rect expected;
};

class PopupPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The popup is always 200 × 150 and the work area 1280 × 1000. placePopup flips to the other side
// when the asked side does not fit, then moves the frame inside the work area.
TEST_P(PopupPlacementTest, ThePopupLandsInsideTheWorkArea)
{
    const Rect work = Rect::fromSize(0, 0, 1280, 1000);
    const PlacementCase& c = GetParam();
    EXPECT_EQ(placePopup(c.anchor, 200, 150, work, c.placement), c.expected);
}

// Worked rows: below (100, 950) would end at 1100, so it flips above to 950 - 150 = 800. Above
// (100, 60) would start at -90, so it flips below and starts at 60. At x 1250 the right edge would
// be 1450, so x becomes 1280 - 200 = 1080. At (5000, -300) the frame is clamped to (1080, 0).
// Above (10, 1010) would reach 1010, so it is pulled up to 1000 - 150 = 850.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupPlacementTest,
    ::testing::Values(PlacementCase{"BelowWhereItFits", {100, 100}, PopupPlacement::Below, Rect::fromSize(100, 100, 200, 150)},
                      PlacementCase{"AboveWhereItFits", {100, 400}, PopupPlacement::Above, Rect::fromSize(100, 250, 200, 150)},
                      PlacementCase{"FlippedAboveAtTheBottom", {100, 950}, PopupPlacement::Below, Rect::fromSize(100, 800, 200, 150)},
                      PlacementCase{"FlippedBelowAtTheTop", {100, 60}, PopupPlacement::Above, Rect::fromSize(100, 60, 200, 150)},
                      PlacementCase{"MovedLeftAtTheRight", {1250, 100}, PopupPlacement::Below, Rect::fromSize(1080, 100, 200, 150)},
                      PlacementCase{"OffScreenComesInside", {5000, -300}, PopupPlacement::Below, Rect::fromSize(1080, 0, 200, 150)},
                      PlacementCase{"BelowTheWorkAreaComesUp", {10, 1010}, PopupPlacement::Above, Rect::fromSize(10, 850, 200, 150)}),
    [](const auto& test) { return std::string(test.param.name); });

class PopupTest : public HeadlessDesk {
protected:
    // The popup is taken from the pool rather than opened with openWindow, and is given its frame
    // kind, its owner, its size and no client edge before createIn makes its frame. closes records
    // every popup-closed event.
    void SetUp() override
    {
        HeadlessDesk::SetUp();
        owner = openWindow(Rect::fromSize(100, 100, 400, 300));
        popup = s::thread::take<Window>();
        popup->setFrameKind(WindowKind::Popup);
        popup->setOwner(owner->getWindowId());
        popup->setBounds(0, 0, 200, 150);
        popup->setClientEdge(false);
        ASSERT_TRUE(popup->createIn(*display));
        item = makeButton("Item", 180, 24);
        popup->add(item);
        popup->addPopupCloseListener(&closes);
        pump();
    }
    void TearDown() override
    {
        // The fixture took the popup itself, so it recycles it before the base teardown.
        popup->recycle();
        HeadlessDesk::TearDown();
    }
    NativeWindow& frame() { return *popup->getNativeWindow(); }

    Window* owner = nullptr;
    Window* popup = nullptr;
    Button* item = nullptr;
    EventLog closes;
};

TEST_F(PopupTest, APopupAskedForNearTheCornerOpensInsideTheWorkAreaHoldingThePointer)
{
    // The headless desktop: 1280 × 1024, the work area 1280 × 1000.
    ASSERT_TRUE(popup->openPopup({1270, 995}, PopupPlacement::Below));
    pump();
    EXPECT_TRUE(popup->isPopupOpen());
    EXPECT_EQ(frame().bounds(), Rect::fromSize(1080, 845, 200, 150));
    EXPECT_TRUE(hl::isMapped(frame()));
    EXPECT_TRUE(hl::holdsGrab(frame()));
    EXPECT_TRUE(owner->getNativeWindow()->isActive()) << "the popup takes no activation";

    // Inside it, its components take the pointer as in any window.
    EventLog clicks;
    item->addClickListener(&clicks);
    click(*item, 10, 10);
    EXPECT_EQ(clicks.codes(), std::vector<int>{Button::kClicked});
    EXPECT_TRUE(popup->isPopupOpen());
}

TEST_F(PopupTest, EscapeClosesIt)
{
    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    hl::pressKey(*display, VK_ESCAPE);
    pump();
    EXPECT_FALSE(popup->isPopupOpen());
    EXPECT_FALSE(hl::isMapped(frame()));
    EXPECT_FALSE(hl::holdsGrab(frame()));
    EXPECT_EQ(closes.codes(), std::vector<int>{Window::kPopupClosed});
}

TEST_F(PopupTest, APressOutsideClosesItAndIsTakenByIt)
{
    Box* under = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    EventLog ownerClicks;
    under->addClickListener(&ownerClicks);
    owner->add(under);
    pump();
    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    hl::movePointer(*display, {150, 150});
    // The press at (150, 150) lies over the owner's box but outside the popup. It closes the popup
    // and is swallowed by it, so only the next press reaches the box.
    hl::click(*display, 1, {150, 150});
    pump();
    EXPECT_FALSE(popup->isPopupOpen());
    EXPECT_EQ(closes.codes(), std::vector<int>{Window::kPopupClosed});
    EXPECT_TRUE(ownerClicks.codes().empty()) << "the press that closed it went nowhere else";
    hl::click(*display, 1, {150, 150});
    pump();
    EXPECT_EQ(ownerClicks.codes(), std::vector<int>{Box::kClicked}) << "the next one does";

    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    // A press with button 3 far outside closes the popup as well.
    hl::click(*display, 3, {900, 900});
    pump();
    EXPECT_FALSE(popup->isPopupOpen()) << "any button";
}

TEST_F(PopupTest, LosingTheActivationOrThePointerClosesIt)
{
    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    // Activating another window of the same thread closes the popup. So does releasing the
    // capture, which takes the pointer away from it.
    Window* other = openWindow(Rect::fromSize(600, 600, 100, 100));
    other->getNativeWindow()->activate();
    pump();
    EXPECT_FALSE(popup->isPopupOpen()) << "its thread's frame lost the activation";

    owner->getNativeWindow()->activate();
    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    display->releaseCapture();
    pump();
    EXPECT_FALSE(popup->isPopupOpen()) << "the pointer was taken from it";
}

TEST_F(PopupTest, AGrabHeldElsewhereIsTriedAgainBriefly)
{
    // While another program holds the grab, the popup opens without it and keeps trying: 110 ms
    // later, once the grab is free, it holds it. If the grab stays held, the popup is closed
    // within 600 ms.
    system.holdGrabElsewhere(true);
    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    EXPECT_FALSE(hl::holdsGrab(frame()));
    EXPECT_TRUE(popup->isPopupOpen()) << "still waiting for the grab";
    advance(100);
    system.holdGrabElsewhere(false);
    advance(10);
    EXPECT_TRUE(hl::holdsGrab(frame())) << "taken once the other program let go";
    EXPECT_TRUE(popup->isPopupOpen());
    popup->closePopup();

    system.holdGrabElsewhere(true);
    ASSERT_TRUE(popup->openPopup({300, 300}, PopupPlacement::Below));
    pump();
    advance(600);
    EXPECT_FALSE(popup->isPopupOpen()) << "never shown without its grab for long";
    system.holdGrabElsewhere(false);
}

TEST_F(PopupTest, OnlyPopupFramesOpenAsPopups)
{
    // An ordinary window cannot open as a popup, and neither can a popup window whose frame has
    // not been made yet.
    EXPECT_FALSE(owner->openPopup({10, 10}, PopupPlacement::Below));
    Window* unmade = s::thread::take<Window>();
    unmade->setFrameKind(WindowKind::Popup);
    EXPECT_FALSE(unmade->openPopup({10, 10}, PopupPlacement::Below)) << "no frame yet";
    unmade->recycle();
}

TEST(OwnedFrameTest, AWindowWhoseOwnerIsDestroyedOnAnotherThreadClosesWithIt)
{
    hl::HeadlessWindowSystem system;
    Window* owner = s::thread::take<Window>();
    ASSERT_TRUE(owner->create({&system, nullptr, nullptr}));
    Window* tool = s::thread::take<Window>();
    tool->setFrameKind(WindowKind::Tool);
    tool->setOwner(owner->getWindowId());
    ASSERT_TRUE(tool->create({&system, nullptr, nullptr}));
    tool->show(SW_SHOW);
    const WindowId toolFrame = tool->getWindowId();
    ASSERT_NE(toolFrame, 0u);

    // The tool window's frame is destroyed on its own thread, so the test polls up to 500 times at
    // 10 ms, about five seconds, for the window id to go back to 0.
    owner->recycle();
    // The tool window's own thread destroys its frame.
    for (int i = 0; i < 500 && tool->getWindowId() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(tool->getWindowId(), 0u);
    // A message sent to the old frame id then returns 0.
    EXPECT_EQ(s::platform::sendMessage(toolFrame, WM_NULL), 0) << "the frame is gone";
    tool->recycle();
}

}  // namespace
