/*
 * Reads the wall clock in milliseconds since 1970, and converts between such seconds and calendar
 * fields in the local time zone with localtime_r and mktime.
 */
#include "platform/SystemClock.h"

#include <cerrno>
#include <ctime>
#include <limits>

namespace s::platform {

std::int64_t systemTimeMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // E.g. 2 s and 345678901 ns give 2345 ms; the part below a millisecond is dropped.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool toLocalTime(std::int64_t secondsSince1970, LocalTime& out)
{
    out = LocalTime{};
    // Where time_t is narrower, a value out of its range fails here instead of being cut to a
    // wrong time.
    if constexpr (sizeof(time_t) < sizeof(std::int64_t)) {
        if (secondsSince1970 < std::numeric_limits<time_t>::min() || secondsSince1970 > std::numeric_limits<time_t>::max())
            return false;
    }
    const time_t seconds = static_cast<time_t>(secondsSince1970);
    std::tm parts{};
    if (::localtime_r(&seconds, &parts) == nullptr)
        return false;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return true;
}

bool fromLocalTime(const LocalTime& local, std::int64_t& secondsSince1970)
{
    std::tm parts{};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    parts.tm_isdst = -1;
    errno = 0;
    // mktime also brings fields out of range back in, so month 13 counts as January of the next
    // year.
    const time_t seconds = ::mktime(&parts);
    // -1 is also a real time, one second before 1970, so only a set errno counts as failure.
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        return false;
    secondsSince1970 = static_cast<std::int64_t>(seconds);
    return true;
}

}  // namespace s::platform
