/*
 * End-to-end tests that run the gallery on the X display through the GalleryDesk fixture. They
 * check clicks and a skin switch, a popup closed by Escape, and the layout at twice the DPI. Each
 * test clicks with xdotool and then polls until the state it expects appears, reading that state
 * on the window's thread. Colours are checked on captured pixels at fixed points of the frame or
 * of a component.
 */
#include "GalleryDesk.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::gallery::Gallery;
using s::testing::Image;

using GalleryE2ETest = s::gui::testing::GalleryDesk;

TEST_F(GalleryE2ETest, ClicksArriveAndTheSkinSwitches)
{
    open();
    const Image before = shoot("gallery-black-black-ii.png");
    // The capture is as wide as the bounds given in open(), so shot coordinates are frame
    // coordinates.
    ASSERT_EQ(before.width, 720);
    EXPECT_EQ(before.at(0, 200), 0x333333u) << "frame";
    EXPECT_EQ(before.at(4, 200), 0x000000u) << "background";
    EXPECT_EQ(colourAt(before, *gallery->push, 0, 12), 0xB0B0B0u) << "button frame";
    EXPECT_EQ(colourAt(before, *gallery->pushed, 2, 2), 0xCCCCCCu) << "pushed fill";

    clickAt(*gallery->check);
    // Waiting for the first event before the second click keeps the recorded order fixed.
    ASSERT_TRUE(waitForEvents(1));
    clickAt(*gallery->toggle);
    // One click on the toggle records two events, toggle:1 and toggle:2, so the count goes from 1
    // to 3.
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(gallery->events(), (std::vector<std::string>{"check:1", "toggle:1", "toggle:2"}));
    bool checked = false;
    bool pushed = false;
    bool boundEnabled = false;
    // All three states are read in a single trip to the window's thread.
    window->runOnThread([&] {
        checked = gallery->check->isChecked();
        pushed = gallery->toggle->isPushed();
        boundEnabled = gallery->bound->isEnabled();
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(boundEnabled);
    settle();
    const Image clicked = shoot("gallery-clicked.png");
    EXPECT_EQ(colourAt(clicked, *gallery->toggle, 2, 2), 0xCCCCCCu) << "the toggle shows pushed";

    // "Next skin" goes from Black Black II to Classic LG.
    clickAt(*gallery->nextSkin);
    // Polls for about 3 s without asserting. If the skin never changes, the colour checks below
    // fail instead.
    for (int i = 0; i < 300; ++i) {
        std::string name;
        window->runOnThread([&] { name = skinner->getCurrentSkin()->getName(); });
        if (name == "Classic LG")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    settle();
    const Image after = shoot("gallery-classic-lg.png");
    // The layout does not move between skins, so the same points now show the second skin's
    // colours.
    EXPECT_EQ(after.at(0, 200), 0x111111u) << "frame";
    EXPECT_EQ(after.at(4, 200), 0x747474u) << "background";
    EXPECT_EQ(colourAt(after, *gallery->push, 0, 12), 0x111111u) << "button frame";
    EXPECT_EQ(colourAt(after, *gallery->pushed, 2, 2), 0x191919u) << "pushed fill";
}

TEST_F(GalleryE2ETest, APopupOpensUnderItsButtonAndClosesOnEscape)
{
    open();
    clickAt(*gallery->menu);
    // From here on, the local bool open hides the fixture's open() method.
    bool open = false;
    // The loop ends as soon as the popup is open, or after 300 tries.
    for (int i = 0; i < 300 && !open; ++i) {
        window->runOnThread([&] { open = gallery->popup->isPopupOpen(); });
        if (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(open);
    settle();
    unsigned long handle = 0;
    // The popup has its own native window, so it is captured on its own.
    window->runOnThread([&] { handle = s::platform::x11::nativeHandle(*gallery->popup->getNativeWindow()); });
    Image popupShot;
    std::string error;
    ASSERT_TRUE(s::testing::captureWindow(handle, &popupShot, &error)) << error;
    EXPECT_TRUE(s::testing::writePng(popupShot, std::string(OSTREL_SCREENSHOTS_DIR) + "/gallery-popup.png"));
    EXPECT_EQ(popupShot.width, 150);
    EXPECT_EQ(popupShot.at(0, 30), 0x333333u) << "the popup's frame in the skin";

    std::string output;
    // The key goes to whichever window has the keyboard, so the check below shows that the popup
    // took focus.
    EXPECT_EQ(s::testing::runCommand("xdotool key Escape", &output), 0) << output;
    for (int i = 0; i < 300 && open; ++i) {
        window->runOnThread([&] { open = gallery->popup->isPopupOpen(); });
        if (open)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(open) << "Escape closed it: the popup had the keyboard";
}

// The same gallery at 96 DPI and at 192 DPI (Xft.dpi in the resource database): twice as large,
// with every fixed-size part twice as large at twice its place. Rows of text come out at the
// font's pixel heights, not exactly twice theirs, so the places below them may differ by a few
// pixels downwards.
TEST_F(GalleryE2ETest, AtTwiceTheDpiTheGalleryIsTwiceAsLargeWithTheSameLayout)
{
    open();
    const Image normal = shoot("gallery-96dpi.png");
    // This is a lambda so that the pointers are read again after the reopen. close() destroys the
    // first gallery and its components.
    const auto fixedParts = [&] {
        return std::vector<const Component*>{gallery->push, gallery->pushed, gallery->repeat, gallery->close,
                                             gallery->drawers, gallery->menu, gallery->grip, gallery->nextSkin};
    };
    std::vector<s::platform::Rect> at96;
    for (const Component* c : fixedParts())
        at96.push_back(rectOf(*c));
    // The window's X connection reads the DPI when it is made, so the gallery is closed and opened
    // again after the setting changes.
    close();

    // Sets the root window's RESOURCE_MANAGER to an 8-bit string holding only Xft.dpi 192.
    ASSERT_EQ(s::testing::runCommand("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t192\n'"), 0);
    open();
    double scale = 0;
    window->runOnThread([&] { scale = window->scale(); });
    ASSERT_EQ(scale, 2.0);
    const Image doubled = shoot("gallery-192dpi.png");
    EXPECT_EQ(doubled.width, 2 * normal.width);
    EXPECT_EQ(doubled.height, 2 * normal.height);
    const std::vector<const Component*> parts = fixedParts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each failure names the index of the part in fixedParts.
        SCOPED_TRACE(i);
        const s::platform::Rect r = at96[i];
        const s::platform::Rect now = rectOf(*parts[i]);
        EXPECT_EQ(now.width(), 2 * r.width());
        EXPECT_EQ(now.height(), 2 * r.height());
        EXPECT_EQ(now.left, 2 * r.left);
        // A top of 100 at 96 DPI passes anywhere from 194 to 206.
        EXPECT_NEAR(now.top, 2 * r.top, 6);
    }
    // At scale 2 the frame covers x 0 and 1, and x 2 is already background.
    EXPECT_EQ(doubled.at(1, 400), 0x333333u) << "a frame two pixels wide";
    EXPECT_EQ(doubled.at(2, 400), 0x000000u);
    // The point (0, 12) at 96 DPI becomes (0, 24) at 192, and (1, 24) is still inside the
    // two-pixel button frame.
    EXPECT_EQ(colourAt(doubled, *gallery->push, 1, 24), 0xB0B0B0u) << "button frames two pixels wide";
    EXPECT_EQ(colourAt(doubled, *gallery->pushed, 3, 3), 0xCCCCCCu) << "the pushed fill two pixels in";
}

}  // namespace
