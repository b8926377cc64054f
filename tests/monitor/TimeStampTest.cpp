#include "monitor/TimeStamp.h"
#include "platform/SystemClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

namespace fa = s::monitor;

TEST(TimeStamp, RuleAgainstTheLastStampAndReading)
{
    const struct {
        std::int64_t now;
        std::int64_t lastStamp;
        std::int64_t lastReading;
        std::int64_t stamp;
    } cases[] = {
        {1000, 0, 0, 1000},
        {1001, 1000, 1000, 1001},
        // Same millisecond, or stamps ahead of the clock after a burst: one past the last...
        {1000, 1000, 1000, 1001},
        {1000, 1003, 1000, 1004},
        {1000, 1999, 1000, 2000},
        // ... but never more than a second ahead of the clock.
        {1000, 2000, 1000, 2000},
        {1000, 9000, 1000, 2000},
        // The clock went back by up to 5000 ms since the last reading: a second ahead of it.
        {10000, 15000, 15000, 11000},
        {14500, 15000, 15000, 15001},
        // By more: it was set back, and stamps start from it again.
        {9999, 15000, 15000, 9999},
        {-1, 0, 0, 1},
        {-5001, 0, 0, -5001},
    };
    for (const auto& c : cases) {
        fa::StampState state{c.lastStamp, c.lastReading};
        EXPECT_EQ(fa::nextTimeStamp(c.now, state), c.stamp) << c.now << " after " << c.lastStamp;
        EXPECT_EQ(state.lastStamp, c.stamp);
        EXPECT_EQ(state.lastReading, c.now);
    }
}

TEST(TimeStamp, ClockReadingsThroughBurstsAndStepsBack)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> readings;
        std::vector<std::int64_t> stamps;
    };
    const Case cases[] = {
        {"burst within one millisecond", {5000, 5000, 5000, 5000}, {5000, 5001, 5002, 5003}},
        {"burst catching up with the clock", {5000, 5000, 5001, 5002, 5010}, {5000, 5001, 5002, 5003, 5010}},
        {"clock back 3 s", {20000, 20001, 17001, 17002, 20005}, {20000, 20001, 18001, 18002, 20005}},
        {"clock back half a second", {20000, 20001, 19501, 19502, 20005}, {20000, 20001, 20002, 20003, 20005}},
        {"clock back 10 s", {20000, 20001, 10001, 10002, 10003}, {20000, 20001, 10001, 10002, 10003}},
    };
    for (const Case& c : cases) {
        fa::StampState state;
        std::vector<std::int64_t> stamps;
        for (std::int64_t now : c.readings)
            stamps.push_back(fa::nextTimeStamp(now, state));
        EXPECT_EQ(stamps, c.stamps) << c.what;
    }
}

// A stamp's tie counts the stamps before it that got its millisecond: those of a burst that
// runs a second ahead of the clock, and none across a new millisecond.
TEST(TimeStamp, TiesCountTheStampsThatShareAMillisecond)
{
    fa::StampState state{5999, 5000, 0};
    const struct {
        std::int64_t now;
        std::int64_t stamp;
        std::uint32_t tie;
    } readings[] = {{5000, 6000, 0}, {5000, 6000, 1}, {5000, 6000, 2}, {5001, 6001, 0},
                    {5001, 6001, 1}, {7000, 7000, 0}, {7000, 7001, 0}, {1000, 1000, 0}};
    for (const auto& r : readings) {
        EXPECT_EQ(fa::nextTimeStamp(r.now, state), r.stamp) << r.now;
        EXPECT_EQ(state.lastTie, r.tie) << r.now << " gave " << r.stamp;
    }
    fa::StampState full{6000, 5000, fa::kMostTies};
    EXPECT_EQ(fa::nextTimeStamp(5000, full), 6000);
    EXPECT_EQ(full.lastTie, fa::kMostTies);
}

// Ten records a millisecond for two seconds: the stamps count up one a record until they are a
// second ahead of the clock, then keep there, never going back.
TEST(TimeStamp, ALongBurstRunsAtMostASecondAheadAndNeverBack)
{
    fa::StampState state;
    std::int64_t previous = fa::nextTimeStamp(100000, state);
    for (int i = 1; i < 20000; ++i) {
        const std::int64_t now = 100000 + i / 10;
        const std::int64_t stamp = fa::nextTimeStamp(now, state);
        ASSERT_EQ(stamp, std::min(previous + 1, now + 1000)) << "record " << i;
        previous = stamp;
    }
    EXPECT_EQ(previous, 100000 + 19999 / 10 + 1000);
}

// Threads stamping at once get stamps that all differ, while they stay within a second of the
// clock.
TEST(TimeStamp, StampsOfThreadsTakingThemAtOnceAreAllDifferent)
{
    // Stamps taken in a burst run ahead of the clock: start when the clock has caught up with those
    // of the tests before.
    const std::int64_t last = fa::takeTimeStamp().milliseconds;
    while (s::platform::systemTimeMilliseconds() <= last)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::vector<std::int64_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kEach; ++i)
                taken[static_cast<std::size_t>(t)].push_back(fa::takeTimeStamp().milliseconds);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::int64_t> all;
    for (const auto& stamps : taken) {
        EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
        EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end()) << "one thread's stamps repeat";
        all.insert(all.end(), stamps.begin(), stamps.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
