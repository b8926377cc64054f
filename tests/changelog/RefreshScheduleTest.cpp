#include "changelog/RefreshSchedule.h"

#include <gtest/gtest.h>

#include <chrono>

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
TEST(RefreshSchedule, SpacesCyclesAndRefreshesTheStatusLineOnItsOwn)
{
    using Clock = fa::RefreshSchedule::Clock;
    const Clock::time_point t0{};
    const auto at = [&](int milliseconds) { return t0 + std::chrono::milliseconds(milliseconds); };

    fa::RefreshSchedule schedule(t0);
    // Nothing waiting: the task wakes only for the status line, a second later at real time.
    EXPECT_EQ(schedule.wakeAt(1, false, false), at(1000));
    EXPECT_EQ(schedule.wakeAt(1000, false, false), at(1000));
    EXPECT_EQ(schedule.wakeAt(1, true, false), at(3000)) << "in the tray";
    EXPECT_EQ(schedule.wakeAt(500, false, false), at(500));
    EXPECT_EQ(schedule.wakeAt(300000, false, false), at(300000));

    // Records waiting: the next cycle 16 ms after the last one began, or the period's.
    schedule.cycleRan(at(100), at(102));
    EXPECT_EQ(schedule.nextCycle(1, false), at(116));
    EXPECT_EQ(schedule.wakeAt(1, false, true), at(116));
    EXPECT_EQ(schedule.nextCycle(1000, false), at(1100));
    EXPECT_EQ(schedule.nextCycle(1000, true), at(3100));
    EXPECT_EQ(schedule.nextCycle(2000, false), at(2100));

    // A long cycle at real time leaves three times its own time free after it.
    schedule.cycleRan(at(200), at(230));
    EXPECT_EQ(schedule.nextCycle(1, false), at(320));
    EXPECT_EQ(schedule.nextCycle(1000, false), at(1200)) << "the period is spacing enough";

    schedule.statusRefreshed(at(1000));
    EXPECT_EQ(schedule.nextStatus(1, false), at(2000));
    EXPECT_EQ(schedule.wakeAt(1, false, true), at(320));
    EXPECT_TRUE(fa::RefreshSchedule::cycleRefreshesStatus(1000));
    EXPECT_FALSE(fa::RefreshSchedule::cycleRefreshesStatus(1));
}

}  // namespace
