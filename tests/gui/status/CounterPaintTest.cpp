#include "PixelCanvas.h"

#include "gui/drawer/CounterBasic.h"
#include "gui/status/CounterData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using s::gui::rgb;
using s::gui::counter::CounterData;
using s::gui::drawer::CounterGraph;
using s::gui::drawer::CounterSeries;
using s::platform::Rect;
using s::testing::PixelCanvas;

constexpr std::uint32_t kGround = 0x000000;
constexpr std::uint32_t kFirst = 0xD5EB6B;   // the skins' C14
constexpr std::uint32_t kSecond = 0xFFA500;  // and C15

struct Series {
    CounterData data;
    std::vector<std::int64_t> ring;
    CounterSeries view;
    Series(std::initializer_list<std::int64_t> values)
    {
        data.setCapacity(1000);
        data.setAutoScale(true);
        data.setMinimumTop(1024);
        for (std::int64_t v : values)
            data.addValue(v);
        data.addValue(0);  // the sample being filled
    }
    const CounterSeries* copy()
    {
        data.copyTo(ring, view);
        return &view;
    }
};

s::gui::drawer::counter::win::Basic makeDrawer()
{
    s::gui::drawer::counter::win::Basic drawer;
    drawer.setColour1(s::gui::fromRgbHex(kFirst));
    drawer.setColour2(s::gui::fromRgbHex(kSecond));
    return drawer;
}

// The column of a 16-pixel graph from the bottom: how many pixels of it show the colour.
int columnHeight(const PixelCanvas& canvas, int x, std::uint32_t colour)
{
    return canvas.countIn(Rect{x, 0, x + 1, 16}, colour);
}

TEST(CounterPaintTest, ColumnsFromTheRightEdgeWithTheSecondSeriesOverTheFirst)
{
    auto drawer = makeDrawer();
    Series reads({1024, 512, 256, 1});
    Series writes({512, 0, 256, 1});
    PixelCanvas canvas(20, 16, kGround);
    drawer.paintGraph(canvas.cr(), Rect::fromSize(0, 0, 20, 16), CounterGraph{0, reads.copy(), writes.copy(), false});

    // Newest at x = 19: reads 1 (a pixel), under writes 1 (drawn: not below); then 256, 512, 1024.
    EXPECT_EQ(columnHeight(canvas, 19, kSecond), 1);
    EXPECT_EQ(columnHeight(canvas, 18, kSecond), 4);
    EXPECT_EQ(columnHeight(canvas, 18, kFirst), 0);
    EXPECT_EQ(columnHeight(canvas, 17, kFirst), 8);
    EXPECT_EQ(columnHeight(canvas, 16, kFirst), 8);
    EXPECT_EQ(columnHeight(canvas, 16, kSecond), 8);
    EXPECT_EQ(canvas.at(16, 15), kSecond);
    EXPECT_EQ(canvas.at(16, 7), kFirst);
    // The ring's untouched samples lie at the base and show nothing.
    EXPECT_EQ(canvas.countIn(Rect{0, 0, 16, 16}, kGround), 16 * 16);

    // Swapped colours, and the level bar of the newest sample.
    PixelCanvas swapped(20, 16, kGround);
    drawer.paintGraph(swapped.cr(), Rect::fromSize(0, 0, 20, 16), CounterGraph{0, reads.copy(), nullptr, true});
    EXPECT_EQ(columnHeight(swapped, 16, kSecond), 16);
    Series level({512});
    PixelCanvas bar(20, 4, kGround);
    drawer.paintGraph(bar.cr(), Rect::fromSize(0, 0, 20, 4), CounterGraph{1, level.copy(), nullptr, false});
    EXPECT_EQ(bar.boundsOf(kFirst), Rect::fromSize(0, 0, 10, 4));
}

TEST(CounterPaintTest, DotsAndTheDisplayScale)
{
    auto drawer = makeDrawer();
    Series dots({1024, 512});
    dots.data.setDotMode(true);
    PixelCanvas canvas(10, 16, kGround);
    drawer.paintGraph(canvas.cr(), Rect::fromSize(0, 0, 10, 16), CounterGraph{0, dots.copy(), nullptr, false});
    EXPECT_EQ(canvas.boundsOf(kFirst), Rect::fromSize(8, 0, 2, 13));
    EXPECT_EQ(columnHeight(canvas, 9, kFirst), 5);

    // At twice the scale every sample is two pixels wide and the graph twice as high.
    Series wide({1024, 512});
    PixelCanvas scaled(20, 32, kGround, 2.0);
    drawer.paintGraph(scaled.cr(), Rect::fromSize(0, 0, 20, 32), CounterGraph{0, wide.copy(), nullptr, false});
    EXPECT_EQ(scaled.boundsOf(kFirst), Rect::fromSize(16, 0, 4, 32));
    EXPECT_EQ(scaled.countIn(Rect{18, 0, 20, 32}, kFirst), 2 * 16);
}

}  // namespace
