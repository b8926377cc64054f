/*
 * Checks three placement helpers against fixed monitor layouts: whether a window shows enough on
 * some monitor, the point that centres it in a work area, and the point that keeps it on one
 * monitor.
 */
#include "gui/component/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

using s::platform::Point;
using s::platform::Rect;
using s::gui::win::centredIn;
using s::gui::win::isOnMonitor;
using s::gui::win::movedOnto;

TEST(ScreenPlacementTest, AWindowIsOnScreenWhenTenPixelsOfItShowOnOneMonitor)
{
    const std::vector<Rect> single{Rect::fromSize(0, 0, 1920, 1080)};
    // A wide monitor beside a lower one leaves a corner that no monitor shows.
    const std::vector<Rect> pair{Rect::fromSize(0, 0, 1920, 1200), Rect::fromSize(1920, 0, 1280, 1024)};
    // Each case refers to one of the monitor lists above. At x 1910 the 1920-wide monitor still
    // shows columns 1910 to 1919, ten pixels, so the window counts as on it; at 1911 only nine
    // remain, so it does not.
    const struct {
        Rect window;
        const std::vector<Rect>& monitors;
        bool on;
    } cases[] = {
        {Rect::fromSize(100, 100, 800, 600), single, true},
        {Rect::fromSize(-5000, 100, 800, 600), single, false},
        {Rect::fromSize(1910, 100, 800, 600), single, true},
        {Rect::fromSize(1911, 100, 800, 600), single, false},
        {Rect::fromSize(-790, -590, 800, 600), single, true},
        {Rect::fromSize(-791, 100, 800, 600), single, false},
        {Rect::fromSize(100, 100, 10, 600), single, false},
        {Rect::fromSize(100, 100, 800, 10), single, false},
        {Rect::fromSize(100, 100, 0, 0), single, false},
        {Rect::fromSize(2100, 1100, 300, 80), pair, false},
        {Rect::fromSize(2100, 1000, 300, 80), pair, true},
        {Rect::fromSize(1800, 1100, 300, 80), pair, true},
        {Rect::fromSize(100, 100, 800, 600), {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOnMonitor(c.window, c.monitors), c.on) << c.window.left << "," << c.window.top;
}

TEST(ScreenPlacementTest, CentringUsesTheWorkAreaAndNeverGoesAboveOrLeftOfIt)
{
    const Rect work{0, 30, 1920, 1080};
    // The work area spans 1920 by 1050 from y 30, so x = (1920 − 800) / 2 = 560 and y = 30 + (1050
    // − 600) / 2 = 255; the window's own position plays no part.
    EXPECT_EQ(centredIn(Rect::fromSize(-5000, 7, 800, 600), work), (Point{560, 255}));
    // Odd leftovers round down: 1119 / 2 gives 559, and 449 / 2 gives 224, plus 30.
    EXPECT_EQ(centredIn(Rect::fromSize(0, 0, 801, 601), work), (Point{559, 254}));
    EXPECT_EQ(centredIn(Rect::fromSize(0, 0, 3000, 2000), work), (Point{0, 30}));
}

TEST(ScreenPlacementTest, MovingOntoTheMonitorKeepsTheWholeWindowOnIt)
{
    const Rect monitor = Rect::fromSize(1920, 0, 1280, 1024);
    // Overhanging edges are pulled back inside: x = 3200 − 800 = 2400 and y = 1024 − 600 = 424.
    EXPECT_EQ(movedOnto(Rect::fromSize(3000, 900, 800, 600), monitor), (Point{2400, 424}));
    EXPECT_EQ(movedOnto(Rect::fromSize(1000, -50, 800, 600), monitor), (Point{1920, 0}));
    EXPECT_EQ(movedOnto(Rect::fromSize(2000, 100, 800, 600), monitor), (Point{2000, 100}));
    // Larger than the monitor: its top-left corner stays on it.
    EXPECT_EQ(movedOnto(Rect::fromSize(2000, 100, 2000, 1500), monitor), (Point{1920, 0}));
}

}  // namespace
