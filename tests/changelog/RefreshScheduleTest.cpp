#include "changelog/RefreshSchedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

TEST(RefreshSchedule, SpacingByPeriodAndTray)
{
    const struct {
        int period;
        bool tray;
        int cycle;
        int status;
    } cases[] = {
        {1, false, 16, 1000},         {1, true, 16, 3000},          {500, false, 500, 500},
        {500, true, 500, 500},        {1000, false, 1000, 1000},    {1000, true, 3000, 3000},
        {2000, true, 3000, 3000},     {3000, true, 3000, 3000},     {5000, true, 5000, 5000},
        {300000, false, 300000, 300000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fa::cycleSpacingMilliseconds(c.period, c.tray), c.cycle) << c.period << (c.tray ? " in the tray" : "");
        EXPECT_EQ(fa::statusSpacingMilliseconds(c.period, c.tray), c.status) << c.period << (c.tray ? " in the tray" : "");
    }
}

// The schedule on a clock of the test's own.
TEST(RefreshSchedule, SpacesCycles)
{
    using Clock = fa::RefreshSchedule::Clock;
    const Clock::time_point t0{};
    const auto at = [&](int milliseconds) { return t0 + std::chrono::milliseconds(milliseconds); };

    fa::RefreshSchedule schedule(t0);
    // The next cycle 16 ms after the last one began, or the period's.
    schedule.cycleRan(at(100), at(102));
    EXPECT_EQ(schedule.nextCycle(1, false), at(116));
    EXPECT_EQ(schedule.nextCycle(1000, false), at(1100));
    EXPECT_EQ(schedule.nextCycle(1000, true), at(3100));
    EXPECT_EQ(schedule.nextCycle(2000, false), at(2100));

    // A long cycle at real time leaves three times its own time free after it.
    schedule.cycleRan(at(200), at(230));
    EXPECT_EQ(schedule.nextCycle(1, false), at(320));
    EXPECT_EQ(schedule.nextCycle(1000, false), at(1200)) << "the period is spacing enough";

    EXPECT_TRUE(fa::RefreshSchedule::cycleRefreshesStatus(1000));
    EXPECT_FALSE(fa::RefreshSchedule::cycleRefreshesStatus(1));
}

// At real time, records that come faster than the flood rate are taken in a second apart, as at
// the 1-second period, until a cycle finds them slower; the other periods never change.
TEST(RefreshSchedule, AFloodAtRealTimeIsTakenInASecondApart)
{
    using Clock = fa::RefreshSchedule::Clock;
    const Clock::time_point t0{};
    const auto at = [&](int milliseconds) { return t0 + std::chrono::milliseconds(milliseconds); };
    constexpr std::uint64_t kRate = 20000;  // a second's worth: 320 records a frame

    const struct {
        const char* what;
        int since;  // ms since the last cycle began
        std::uint64_t arrived;
        bool flooded;
    } cases[] = {
        {"nothing arrived", 16, 0, false},
        {"just below the rate", 16, 319, false},
        {"the rate in a frame", 16, 320, true},
        {"a burst in a frame", 16, 5000, true},
        {"a cycle a request ran at once counts a frame", 1, 319, false},
        {"many, but over a long wait", 60000, 30000, false},
        {"a second's worth in a second", 1000, 20000, true},
        {"after a long silence, the first records", 3600000, 1, false},
        {"more than a counter could multiply", 16, ~std::uint64_t{0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fa::RefreshSchedule schedule(t0);
        schedule.setFloodRate(kRate);
        schedule.cycleRan(at(1000), at(1001));
        schedule.cycleRan(at(1000 + c.since), at(1000 + c.since + 2), c.arrived);
        EXPECT_EQ(schedule.isFlooded(), c.flooded);
        const int begun = 1000 + c.since;
        EXPECT_EQ(schedule.nextCycle(1, false), at(begun + (c.flooded ? 1000 : 16)));
        EXPECT_EQ(schedule.nextCycle(1, true), at(begun + (c.flooded ? 3000 : 16))) << "in the tray";
        EXPECT_EQ(schedule.nextCycle(500, false), at(begun + 500)) << "other periods keep their pace";
        EXPECT_EQ(schedule.nextCycle(1000, false), at(begun + 1000));
    }

    // The flood ends with the first cycle that finds the records slower.
    fa::RefreshSchedule schedule(t0);
    schedule.setFloodRate(kRate);
    schedule.cycleRan(at(16), at(20), 4000);
    ASSERT_TRUE(schedule.isFlooded());
    schedule.cycleRan(at(1016), at(1030), 19000);
    EXPECT_FALSE(schedule.isFlooded());
    EXPECT_EQ(schedule.nextCycle(1, false), at(1072)) << "a frame, or three times the cycle's own time";

    // Without a flood rate (a reader that keeps every record) nothing is a flood.
    fa::RefreshSchedule keepsAll(t0);
    keepsAll.cycleRan(at(16), at(17), 1000000);
    EXPECT_FALSE(keepsAll.isFlooded());
    EXPECT_EQ(keepsAll.nextCycle(1, false), at(32));
}

}  // namespace
