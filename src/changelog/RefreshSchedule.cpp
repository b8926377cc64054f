#include "changelog/RefreshSchedule.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace {

constexpr int kTrayMinimum = 3000;
// A cycle may take a quarter of the time at most: three times its own time passes before the next.
constexpr int kIdleShareOfCycle = 3;
// A flood at real time is taken in at the 1-second period's pace.
constexpr int kFloodPeriod = 1000;
constexpr std::uint64_t kMostCounted = 1'000'000'000;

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

RefreshSchedule::RefreshSchedule(Clock::time_point start) : m_lastCycle(start) {}

void RefreshSchedule::cycleRan(Clock::time_point start, Clock::time_point end, std::uint64_t arrived)
{
    // Flooded when the records came in no more time than the flood rate takes to bring them:
    // the time since the last cycle began, a frame at least (a cycle a request ran just after
    // another took in no more than a frame brought).
    if (m_floodRate > 0 && arrived > 0) {
        const Clock::duration since = std::max<Clock::duration>(start - m_lastCycle, kRealTimeSpacing);
        // Bounded so that the product stays far inside 64 bits.
        const auto counted = static_cast<std::int64_t>(std::min<std::uint64_t>(arrived, kMostCounted));
        const Clock::duration floodTime = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) *
                                          counted / static_cast<std::int64_t>(m_floodRate);
        m_flooded = since <= floodTime;
    } else {
        m_flooded = false;
    }
    m_lastCycle = start;
    m_lastCycleTook = std::max(end - start, Clock::duration::zero());
}

RefreshSchedule::Clock::time_point RefreshSchedule::nextCycle(int period, bool inTray) const
{
    const Clock::duration spacing = std::chrono::milliseconds(cycleSpacingMilliseconds(period, inTray));
    if (period > kRealTimePeriod)
        return m_lastCycle + spacing;
    if (m_flooded)
        return m_lastCycle + std::chrono::milliseconds(cycleSpacingMilliseconds(kFloodPeriod, inTray));
    return m_lastCycle + std::max(spacing, m_lastCycleTook * (1 + kIdleShareOfCycle));
}

bool RefreshSchedule::cycleRefreshesStatus(int period)
{
    return period > kRealTimePeriod;
}

}  // namespace s::file::gui::dialogs::fileaccess
