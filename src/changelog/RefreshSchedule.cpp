#include "changelog/RefreshSchedule.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace {

constexpr int kTrayMinimum = 3000;
// A cycle may take a quarter of the time at most: three times its own time passes before the next.
constexpr int kIdleShareOfCycle = 3;

}  // namespace

int cycleSpacingMilliseconds(int period, bool iconizedToTray)
{
    if (period >= 1000)
        return iconizedToTray ? std::max(period, kTrayMinimum) : period;
    if (period <= kRealTimePeriod)
        return static_cast<int>(RefreshSchedule::kRealTimeSpacing.count());
    return period;
}

int statusSpacingMilliseconds(int period, bool iconizedToTray)
{
    if (period <= kRealTimePeriod)
        return cycleSpacingMilliseconds(static_cast<int>(RefreshSchedule::kRealTimeStatusPeriod.count()), iconizedToTray);
    return cycleSpacingMilliseconds(period, iconizedToTray);
}

RefreshSchedule::RefreshSchedule(Clock::time_point start) : m_lastCycle(start), m_lastStatus(start) {}

void RefreshSchedule::cycleRan(Clock::time_point start, Clock::time_point end)
{
    m_lastCycle = start;
    m_lastCycleTook = std::max(end - start, Clock::duration::zero());
}

RefreshSchedule::Clock::time_point RefreshSchedule::nextCycle(int period, bool inTray) const
{
    const Clock::duration spacing = std::chrono::milliseconds(cycleSpacingMilliseconds(period, inTray));
    if (period > kRealTimePeriod)
        return m_lastCycle + spacing;
    return m_lastCycle + std::max(spacing, m_lastCycleTook * (1 + kIdleShareOfCycle));
}

RefreshSchedule::Clock::time_point RefreshSchedule::nextStatus(int period, bool inTray) const
{
    return m_lastStatus + std::chrono::milliseconds(statusSpacingMilliseconds(period, inTray));
}

RefreshSchedule::Clock::time_point RefreshSchedule::wakeAt(int period, bool inTray, bool waiting) const
{
    const Clock::time_point status = nextStatus(period, inTray);
    return waiting ? std::min(status, nextCycle(period, inTray)) : status;
}

bool RefreshSchedule::cycleRefreshesStatus(int period)
{
    return period > kRealTimePeriod;
}

}  // namespace s::file::gui::dialogs::fileaccess
