#include "monitor/TimeStamp.h"

#include "platform/SystemClock.h"

#include <limits>
#include <mutex>

namespace s::monitor {

namespace {

constexpr std::uint64_t kLargestStepBack = 5000;
// A stamp is never further ahead of the clock than this.
constexpr std::int64_t kLargestLead = 1000;
using Limits = std::numeric_limits<std::int64_t>;

std::mutex g_stampLock;
StampState g_stampState;

}  // namespace

std::int64_t nextTimeStamp(std::int64_t now, StampState& state)
{
    // Unsigned, so that the distance of any two values is exact.
    const bool clockSetBack = now < state.lastReading &&
                              static_cast<std::uint64_t>(state.lastReading) - static_cast<std::uint64_t>(now) > kLargestStepBack;
    std::int64_t stamp = now;
    if (now <= state.lastStamp && !clockSetBack) {
        const std::int64_t latest = now > Limits::max() - kLargestLead ? Limits::max() : now + kLargestLead;
        stamp = state.lastStamp >= latest ? latest : state.lastStamp + 1;
    }
    state.lastTie = stamp != state.lastStamp ? 0 : state.lastTie < kMostTies ? state.lastTie + 1 : kMostTies;
    state.lastStamp = stamp;
    state.lastReading = now;
    return stamp;
}

TimeStamp takeTimeStamp()
{
    std::lock_guard lock(g_stampLock);
    const std::int64_t stamp = nextTimeStamp(platform::systemTimeMilliseconds(), g_stampState);
    return {stamp, g_stampState.lastTie};
}

}  // namespace s::monitor
