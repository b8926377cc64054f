#pragma once

#include <cstdint>
#include <ctime>

namespace s::platform::linux_impl {

// Nanoseconds since 1970 on the clock file systems stamp changes with (the coarse real-time
// clock): a change made after this reading has a change time at or after it.
inline std::int64_t fileClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The same clock read precisely: a change made before this reading has a change time before it.
inline std::int64_t preciseClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace s::platform::linux_impl
