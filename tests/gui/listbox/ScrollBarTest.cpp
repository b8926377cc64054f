#include "ListBoxTesting.h"

#include <gtest/gtest.h>

namespace {

using namespace listbox_test;
using s::gui::win::ScrollBar;
using s::gui::win::scrollbar::Axis;
using s::gui::win::scrollbar::IScrollTarget;
using s::gui::win::scrollbar::ScrollExtent;
using s::gui::win::scrollbar::ScrollInfo;
namespace hl = s::platform::headless;

// A target whose extents the test sets.
struct Target final : IScrollTarget {
    ScrollExtent extent;
    std::vector<int> moves;
    ScrollExtent scrollExtent(Axis) const override { return extent; }
    void scrollPositionChanged(Axis, int position) override { moves.push_back(position); }
};

TEST(ScrollInfo, KeepsThePositionInRangeAndOnWholeLines)
{
    Target target;
    // Rows of 20 in a view of 110: the content has the last 10 pixels of a row more.
    target.extent = {110, 1000 + 110 % 20, 20, 60};
    ScrollInfo info(Axis::Vertical);
    info.update(target);
    EXPECT_TRUE(info.isNeeded());
    EXPECT_EQ(info.getMaxPosition(), 900);
    // A line step scrolls the whole rows that fit in 60 pixels: 3 rows of 20; of 17, 3 of them.
    info.lineDown(target);
    EXPECT_EQ(info.getPosition(), 60);
    info.scrollBy(target, 45);  // 105 -> down to 100
    EXPECT_EQ(info.getPosition(), 100);
    info.pageDown(target);
    EXPECT_EQ(info.getPosition(), 200);
    info.scrollBy(target, 100000);
    EXPECT_EQ(info.getPosition(), 900);
    info.scrollBy(target, -100000);
    EXPECT_EQ(info.getPosition(), 0);
    EXPECT_EQ(target.moves, (std::vector<int>{60, 100, 200, 900, 0}));

    // Content that shrinks below the position pulls it back; content that fits needs nothing.
    info.scrollBy(target, 500);
    target.extent.content = 300;
    info.update(target);
    EXPECT_EQ(info.getPosition(), 180);
    target.extent.content = 50;
    info.update(target);
    EXPECT_FALSE(info.isNeeded());
    EXPECT_EQ(info.getPosition(), 0);

    // A line height of 0 keeps the position as it is; a view of 0 is no trouble.
    target.extent = {0, 555, 0, 60};
    info.update(target);
    info.scrollBy(target, 7);
    EXPECT_EQ(info.getPosition(), 7);
    info.scrollBy(target, 100000);
    EXPECT_EQ(info.getPosition(), 555);
}

class ScrollBarTest : public ListDesk {};

TEST_F(ScrollBarTest, ABarAppearingNarrowsTheList)
{
    openList();
    ScrollBar* bar = box->getVerticalBar();
    const int fullWidth = box->getWidth();
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(list->getWidth(), fullWidth);
    // Rows until the content is taller than the view.
    const int fit = (list->getHeight() - list->rowsTop()) / list->rowHeight();
    addRows(fit);
    EXPECT_FALSE(bar->isShown()) << fit << " rows fit";
    EXPECT_EQ(list->getWidth(), fullWidth);
    addRows(1, fit);
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(bar->getWidth(), 15);
    EXPECT_EQ(list->getWidth(), fullWidth - 15);
    // Taken out again: the bar goes and the list has its width back.
    list->removeAndRelease(list->getRow(0), list->getRow(0)->getSerial());
    pump();
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(list->getWidth(), fullWidth);
}

TEST_F(ScrollBarTest, ThumbGeometryAndItsLimits)
{
    openList();
    addRows(20000);
    ScrollBar* bar = box->getVerticalBar();
    ASSERT_TRUE(bar->isShown());
    ScrollBar::Geometry g = bar->geometry();
    // A very long list: the thumb is 11 pixels, never shorter.
    EXPECT_TRUE(g.hasThumb);
    EXPECT_EQ(g.thumbLength, 11);
    EXPECT_EQ(g.zones[ScrollBar::kFirstArrow].height(), 15);
    EXPECT_EQ(g.zones[ScrollBar::kThumb].top, 15);
    EXPECT_EQ(g.trackLength, bar->getHeight() - 30);

    // Made wide, the list needs the horizontal bar too: its last square is the corner, which
    // belongs to neither bar.
    list->headerResized(0, 1000);
    pump();
    ScrollBar* across = box->getHorizontalBar();
    ASSERT_TRUE(across->isShown());
    const ScrollBar::Geometry h = across->geometry();
    EXPECT_EQ(h.corner.width(), 15);
    EXPECT_EQ(h.corner.right, across->getWidth());
    EXPECT_EQ(h.zones[ScrollBar::kSecondArrow].right, h.corner.left);
    EXPECT_TRUE(bar->geometry().corner.isEmpty());
    EXPECT_EQ(bar->getHeight() + across->getHeight(), box->getHeight());
}

// Rows coming and going change the vertical bar, not the horizontal one: only the bar whose
// model changed is painted again (a filter that hides most rows paints the list and one bar, not
// the whole window around both).
TEST_F(ScrollBarTest, ABarIsPaintedAgainOnlyWhenWhatItShowsChanged)
{
    openList();
    list->headerResized(0, 1000);
    addRows(50);
    ScrollBar* down = box->getVerticalBar();
    ScrollBar* across = box->getHorizontalBar();
    ASSERT_TRUE(down->isShown());
    ASSERT_TRUE(across->isShown());
    const auto painted = [&](const ScrollBar& bar) {
        const Rect area = bar.windowRect();
        for (const Rect& r : hl::takePresentedRects(*window->getNativeWindow())) {
            if (!r.intersect(area).isEmpty())
                return true;
        }
        return false;
    };
    painted(*down);

    list->removeAndRelease(list->getRow(0), list->getRow(0)->getSerial());
    pump();
    EXPECT_FALSE(painted(*across));
    list->removeAndRelease(list->getRow(0), list->getRow(0)->getSerial());
    pump();
    EXPECT_TRUE(painted(*down));

    // A wider column changes what the horizontal bar shows.
    list->headerResized(0, 1200);
    pump();
    EXPECT_TRUE(painted(*across));
}

TEST(ScrollBarGeometry, ShortBarsAndShortTracks)
{
    Target target;
    ScrollInfo info(Axis::Vertical);
    s::thread::PooledPtr<ScrollBar> bar(win::makeScrollBar(1, 100));
    bar->attach(&info, &target);
    const auto geometryAt = [&](int length, ScrollExtent extent) {
        target.extent = extent;
        info.update(target);
        bar->setBounds(0, 0, 15, length);
        return bar->geometry();
    };
    // Shorter than its two arrows: each arrow takes half, and there is no track.
    ScrollBar::Geometry g = geometryAt(25, {100, 1000, 20, 60});
    EXPECT_EQ(g.zones[ScrollBar::kFirstArrow].height(), 12);
    EXPECT_EQ(g.zones[ScrollBar::kSecondArrow].top, 13);
    EXPECT_FALSE(g.hasThumb);
    EXPECT_EQ(g.trackLength, 0);
    // A track no longer than the shortest thumb: the thumb fills it.
    g = geometryAt(38, {100, 100000, 20, 60});
    ASSERT_TRUE(g.hasThumb);
    EXPECT_EQ(g.thumbLength, 8);
    EXPECT_EQ(g.zones[ScrollBar::kThumb].top, 15);
    // Content no larger than the view: a track and no thumb.
    g = geometryAt(200, {100, 100, 20, 60});
    EXPECT_FALSE(g.hasThumb);
    EXPECT_EQ(g.zones[ScrollBar::kTrackBefore].height(), 170);
    // The thumb's length and place follow view / content and the position.
    g = geometryAt(230, {100, 400, 20, 60});
    EXPECT_EQ(g.thumbLength, 50);
    info.scrollBy(target, 300);
    g = bar->geometry();
    EXPECT_EQ(g.zones[ScrollBar::kThumb].top, 15 + 150);
    EXPECT_EQ(g.zones[ScrollBar::kTrackAfter].height(), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbToTheBottomShowsTheLastRow)
{
    openList();
    const std::vector<lb::Record*> rows = addRows(500);
    ScrollBar* bar = box->getVerticalBar();
    const ScrollBar::Geometry g = bar->geometry();
    const Rect thumb = g.zones[ScrollBar::kThumb];
    const Point from = screenOf(*bar, thumb.left + 5, thumb.top + thumb.height() / 2);
    hl::movePointer(*display, from);
    hl::pressButton(*display, 1, from);
    pump();
    const Point to{from.x, from.y + bar->getHeight()};
    hl::movePointer(*display, to);
    hl::releaseButton(*display, 1, to);
    pump();
    EXPECT_EQ(list->verticalScroll().getPosition(), list->verticalScroll().getMaxPosition());
    // The last row is the bottom one painted, wholly inside the view.
    EXPECT_EQ(list->rowAt(list->getHeight() - 1 - (list->getHeight() - list->rowsTop()) % list->rowHeight()), 499);
    EXPECT_EQ(list->rowAt(rowMiddle(499)), 499);
    EXPECT_LE(rowMiddle(499) + list->rowHeight() / 2, list->getHeight());
}

TEST_F(ScrollBarTest, AHeldArrowScrollsOnceThenAfterHalfASecondThenTenTimesASecond)
{
    openList();
    addRows(500);
    ScrollBar* bar = box->getVerticalBar();
    const Rect arrow = bar->geometry().zones[ScrollBar::kSecondArrow];
    const Point p = screenOf(*bar, arrow.left + 5, arrow.top + 5);
    const int line = list->rowHeight();
    const int step = 60 / line * line;  // the whole rows in 60 pixels
    hl::movePointer(*display, p);
    hl::pressButton(*display, 1, p);
    pump();
    EXPECT_EQ(list->verticalScroll().getPosition(), step);
    advance(499);
    EXPECT_EQ(list->verticalScroll().getPosition(), step);
    advance(1);
    EXPECT_EQ(list->verticalScroll().getPosition(), 2 * step);
    advance(100);
    advance(100);
    EXPECT_EQ(list->verticalScroll().getPosition(), 4 * step);
    EXPECT_EQ(bar->zoneState(ScrollBar::kSecondArrow), s::gui::MouseState::Pressed);
    hl::releaseButton(*display, 1, p);
    pump();
    advance(500);
    EXPECT_EQ(list->verticalScroll().getPosition(), 4 * step);

    // The track pages by the view; a press on the thumb pages nothing.
    const Rect track = bar->geometry().zones[ScrollBar::kTrackAfter];
    const int before = list->verticalScroll().getPosition();
    const Point t = screenOf(*bar, track.left + 5, track.bottom - 3);
    hl::movePointer(*display, t);
    hl::click(*display, 1, t);
    pump();
    const int view = list->getHeight() - list->rowsTop();
    EXPECT_EQ(list->verticalScroll().getPosition(), (before + view) / line * line);
}

}  // namespace
