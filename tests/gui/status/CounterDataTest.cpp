#include "DiskSeries.h"
#include "gui/drawer/CounterColumns.h"
#include "gui/status/CounterData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace {

using s::gui::counter::CounterData;
using s::gui::testing::setUpAsDiskSeries;
using s::gui::drawer::ColumnSpan;
using s::gui::drawer::columnSpan;
using s::gui::drawer::CounterSeries;
using s::gui::drawer::drawnSampleCount;
using s::gui::drawer::readColumns;
using s::gui::drawer::readSecondColumns;
using s::gui::drawer::sampleHeight;
using s::gui::drawer::SeriesColumns;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// A series as the counter paints it: copied under its lock, then read into columns.
struct Painted {
    std::vector<std::int64_t> ring;
    CounterSeries series;
    SeriesColumns columns;
};

const SeriesColumns& readSeries(const CounterData& data, int width, int height, Painted& out)
{
    data.copyTo(out.ring, out.series);
    readColumns(out.series, width, height, nullptr, out.columns);
    return out.columns;
}

const SeriesColumns& readSecond(const CounterData& data, const Painted& first, int width, int height, Painted& out)
{
    data.copyTo(out.ring, out.series);
    readSecondColumns(out.series, first.series, first.columns, width, height, out.columns);
    return out.columns;
}

std::vector<std::int64_t> samplesOf(const SeriesColumns& s)
{
    std::vector<std::int64_t> all;
    for (const auto& c : s.columns)
        all.push_back(c.sample);
    return all;
}

std::vector<int> heightsOf(const SeriesColumns& s)
{
    std::vector<int> all;
    for (const auto& c : s.columns)
        all.push_back(c.height);
    return all;
}

TEST(CounterGraphTest, SampleHeightsFollowTheScaleWithoutOverflow)
{
    struct Case {
        std::int64_t sample, base, top;
        int extent;
        int height;
        bool minimum;
    };
    const Case cases[] = {
        {512, 0, 1024, 16, 8, false},              // half the height under a minimum top of 1024
        {1024, 0, 1024, 16, 16, false},
        {1, 0, 1'000'000'000'000, 900, 1, true},   // one byte in a tall scale: one pixel
        {0, 0, 1024, 16, 0, false},
        {-5, 0, 1024, 16, 0, false},
        {150, 100, 200, 10, 5, false},             // measured from the base
        {50, 0, 0, 16, 0, false},                  // a top at the base draws nothing
        {50, 10, 5, 16, 0, false},                 // nor one below it
        {kMax, 0, kMax, 1 << 24, 1 << 24, false},  // no 64-bit overflow in sample × height
        {kMax / 2 + 1, 0, kMax, 1 << 24, 1 << 23, false},
        {0, kMin, kMax, 16, 8, false},             // the whole 64-bit range as the scale
        {kMax, kMin, kMax, 16, 16, false},
        {4096, 0, 1024, 16, 16, false},            // above the top: the whole height
        {512, 0, 1024, 0, 0, false},
    };
    for (const Case& c : cases) {
        bool minimum = !c.minimum;
        EXPECT_EQ(sampleHeight(c.sample, c.base, c.top, c.extent, &minimum), c.height)
            << c.sample << " in " << c.base << ".." << c.top << " over " << c.extent;
        EXPECT_EQ(minimum, c.minimum) << c.sample;
    }
}

TEST(CounterDataTest, AddingValuesFillsAndStartsSamples)
{
    CounterData series;
    series.setCapacity(4);
    series.setValuesPerSample(2);
    for (std::int64_t v : {1, 2, 3, 4, 5})
        series.addValue(v);
    CounterData::State s = series.snapshot();
    EXPECT_EQ(s.samples, (std::vector<std::int64_t>{3, 7, 5, 0}));
    EXPECT_EQ(s.position, 2u);
    EXPECT_EQ(s.filled, 1);

    // Without autoScale, a sample is cut at the top: top 100 stores 100 for 150.
    CounterData capped;
    capped.setCapacity(3);
    capped.addValue(150);
    EXPECT_EQ(capped.snapshot().samples[0], 100);
    capped.setAutoScale(true);
    capped.addValue(150);
    EXPECT_EQ(capped.snapshot().samples[1], 150);

    // Sums stop at the 64-bit limit.
    CounterData huge;
    huge.setAutoScale(true);
    huge.setCapacity(2);
    huge.setValuesPerSample(3);
    huge.addValue(kMax);
    huge.addValue(kMax);
    huge.addValue(-1);
    EXPECT_EQ(huge.snapshot().samples[0], kMax - 1);
}

TEST(CounterDataTest, ARingWithoutCapacityTakesNothing)
{
    CounterData series;
    struct Counting final : s::gui::events::IEventListener {
        int told = 0;
        int onEvent(s::base::IObject*, int) override { return ++told; }
    } listener;
    series.addListener(&listener);
    for (int i = 0; i < 5; ++i)
        series.addValue(10);
    series.setCapacity(0);
    series.addValue(10);
    series.setCapacity(-3);
    series.addValue(10);
    const CounterData::State s = series.snapshot();
    EXPECT_TRUE(s.samples.empty());
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(listener.told, 0);
    Painted painted;
    EXPECT_TRUE(readSeries(series, 100, 16, painted).columns.empty());
}

TEST(CounterDataTest, SetCapacityClearsTheRingToBaseAndKeepsThePositionInside)
{
    CounterData series;
    series.setBase(7);
    series.setCapacity(10);
    for (int i = 0; i < 6; ++i)
        series.addValue(1);
    series.setCapacity(3);
    CounterData::State s = series.snapshot();
    EXPECT_EQ(s.samples, (std::vector<std::int64_t>{7, 7, 7}));
    EXPECT_EQ(s.position, 0u);
    series.addValue(1);
    s = series.snapshot();
    EXPECT_EQ(s.position, 1u);
    EXPECT_EQ(s.samples, (std::vector<std::int64_t>{7, 8, 7}));
}

// One pixel column per sample, newest complete sample rightmost: the sample being filled is not
// drawn, and a graph narrower than the ring shows only the newest samples that fit.
TEST(CounterGraphTest, ColumnsShowTheNewestCompleteSamplesThatFit)
{
    CounterData series;
    setUpAsDiskSeries(series);
    Painted painted;

    // The ring starts at the base everywhere; 300 is still being filled and not drawn.
    series.addValue(300);
    EXPECT_EQ(samplesOf(readSeries(series, 5, 16, painted)), (std::vector<std::int64_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(heightsOf(painted.columns), (std::vector<int>{0, 0, 0, 0, 0}));

    series.addValue(512);
    EXPECT_EQ(samplesOf(readSeries(series, 5, 16, painted)), (std::vector<std::int64_t>{300, 0, 0, 0, 0}));

    for (std::int64_t v = 1; v <= 20; ++v)
        series.addValue(v * 10);
    EXPECT_EQ(samplesOf(readSeries(series, 5, 16, painted)), (std::vector<std::int64_t>{190, 180, 170, 160, 150}));

    struct Case {
        int width;
        std::size_t drawn;
    };
    for (const Case c : {Case{5, 5}, Case{999, 999}, Case{1000, 999}, Case{4000, 999}, Case{0, 0}, Case{-3, 0}})
        EXPECT_EQ(drawnSampleCount(1000, c.width), c.drawn) << c.width;
    EXPECT_EQ(drawnSampleCount(1, 100), 0u);
    EXPECT_EQ(drawnSampleCount(0, 100), 0u);
    EXPECT_EQ(readSeries(series, 4000, 16, painted).columns.size(), 999u);

    // Around the ring's end the columns wrap.
    CounterData small;
    small.setAutoScale(true);
    small.setCapacity(3);
    for (std::int64_t v : {1, 2, 3, 4, 5})
        small.addValue(v);
    EXPECT_EQ(samplesOf(readSeries(small, 10, 16, painted)), (std::vector<std::int64_t>{4, 3}));
}

TEST(CounterGraphTest, AutoScaleTakesTheLargestOfTheMinimumTopAndTheSamples)
{
    CounterData series;
    setUpAsDiskSeries(series);
    Painted painted;
    for (std::int64_t v : {512, 256, 1})
        series.addValue(v);
    series.addValue(0);
    const SeriesColumns& columns = readSeries(series, 3, 16, painted);
    EXPECT_EQ(columns.top, 1024);
    EXPECT_EQ(heightsOf(columns), (std::vector<int>{1, 4, 8}));
    EXPECT_TRUE(columns.columns[0].minimum);

    // A burst above 1024 rescales every column to it, the sample being filled included.
    series.addValue(4096);
    readSeries(series, 4, 16, painted);
    EXPECT_EQ(columns.top, 4096);
    EXPECT_EQ(heightsOf(columns), (std::vector<int>{0, 1, 1, 2}));

    // Without autoScale the series' own top is the scale.
    series.setAutoScale(false);
    series.setTop(512);
    readSeries(series, 4, 16, painted);
    EXPECT_EQ(columns.top, 512);
    EXPECT_EQ(heightsOf(columns), (std::vector<int>{0, 1, 8, 16}));
}

// The second series is drawn in the first's scale when the first scales itself, and its one-pixel
// minimum only where it is not below the first series at the same ring index.
TEST(CounterGraphTest, TheSecondSeriesUsesTheFirstsScaleAndHidesMinimumsUnderIt)
{
    CounterData reads;
    CounterData writes;
    setUpAsDiskSeries(reads);
    setUpAsDiskSeries(writes);
    writes.setMinimumTop(1'000'000'000);
    const std::pair<std::int64_t, std::int64_t> cycles[] = {{5, 3}, {5, 5}, {2048, 0}, {0, 0}};
    for (const auto& [all, written] : cycles) {
        reads.addValue(all);
        writes.addValue(written);
    }
    Painted first;
    Painted second;
    readSeries(reads, 3, 16, first);
    readSecond(writes, first, 3, 16, second);
    EXPECT_EQ(first.columns.top, 2048);
    EXPECT_EQ(second.columns.top, 2048);
    EXPECT_EQ(heightsOf(first.columns), (std::vector<int>{16, 1, 1}));
    EXPECT_EQ(heightsOf(second.columns), (std::vector<int>{0, 1, 0}));

    // A first series with a fixed top leaves the second its own top.
    reads.setAutoScale(false);
    writes.setTop(8);
    readSeries(reads, 3, 16, first);
    readSecond(writes, first, 3, 16, second);
    EXPECT_EQ(second.columns.top, 8);
    EXPECT_EQ(heightsOf(second.columns), (std::vector<int>{0, 10, 6}));
}

TEST(CounterGraphTest, ColumnSpansForBarsDotsAndCentredColumns)
{
    struct Case {
        int height;
        bool dot;
        bool centred;
        int top;
        int length;
    };
    const Case cases[] = {
        {8, false, false, 8, 8}, {8, true, false, 8, 5},  {3, true, false, 13, 3},  {1, true, false, 15, 1},
        {8, false, true, 4, 8},  {40, false, false, 0, 16}, {0, false, false, 16, 0},
    };
    for (const Case& c : cases) {
        const ColumnSpan span = columnSpan(c.height, 16, c.dot, 5, c.centred);
        EXPECT_EQ(span.top, c.top) << c.height;
        EXPECT_EQ(span.length, c.length) << c.height;
    }
}

// A listener removed on one thread is never called afterwards while another thread keeps adding
// values (the counter of a closing window stops listening before it goes).
TEST(CounterDataTest, ARemovedListenerIsNeverToldAgainWhileAnotherThreadFeeds)
{
    CounterData series;
    series.setAutoScale(true);
    series.setCapacity(16);
    struct Guarded final : s::gui::events::IEventListener {
        std::atomic<bool> alive{true};
        std::atomic<int> toldAfterRemoval{0};
        std::atomic<int> told{0};
        int onEvent(s::base::IObject*, int code) override
        {
            EXPECT_EQ(code, CounterData::kSampleStarted);
            if (!alive.load())
                ++toldAfterRemoval;
            return ++told;
        }
    };
    for (int round = 0; round < 5; ++round) {
        Guarded listener;
        series.addListener(&listener);
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            while (!stop.load())
                series.addValue(1);
        });
        while (listener.told.load() < 3)
            std::this_thread::yield();
        series.removeListener(&listener);
        listener.alive = false;
        for (int i = 0; i < 100; ++i)
            std::this_thread::yield();
        stop = true;
        feeder.join();
        EXPECT_EQ(listener.toldAfterRemoval.load(), 0);
    }
}

}  // namespace
