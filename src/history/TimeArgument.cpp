/*
 * Parses the --since and --until forms into epoch milliseconds. parseTimeArgument picks a parser
 * from the text's shape: fixed words, a number with a unit letter, or an ISO date with optional
 * time, fraction and zone. Local times go through platform::fromLocalTime, and explicit zones are
 * computed in UTC with std::chrono. Each parser writes out only on success.
 */
#include "history/TimeArgument.h"

#include "platform/SystemClock.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace s::history {

namespace {

constexpr std::int64_t kSecondMs = 1000;
// About 1000 years: farther back than any history, and far from overflowing.
constexpr std::int64_t kLongestSpanMs = std::int64_t{1000} * 366 * 24 * 3600 * kSecondMs;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exactly count digits at text[at], as a number.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    // This also serves as the callers' bounds check: a short text yields nullopt, so once
    // digits(text, 8, 2) succeeds, fixed reads such as text[7] stay in range.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isRealDate(int year, int month, int day)
{
    using namespace std::chrono;
    // ok() rejects month 13 and days past the month's end, such as 2026-02-30.
    return year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                          std::chrono::day(static_cast<unsigned>(day)))
        .ok();
}

// Milliseconds since 1970 of a UTC date and time.
std::int64_t utcMilliseconds(int year, int month, int day, int hour, int minute, int second)
{
    using namespace std::chrono;
    const sys_days date = year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day)));
    // sys_days counts days since 1970-01-01, so 1970-01-02 10:00 is 86,400 + 36,000 seconds, which
    // gives 122,400,000 ms.
    const auto seconds = date.time_since_epoch() + hours(hour) + minutes(minute) + std::chrono::seconds(second);
    return duration_cast<milliseconds>(seconds).count();
}

bool localMilliseconds(const platform::LocalTime& local, std::int64_t& out)
{
    std::int64_t seconds = 0;
    if (!platform::fromLocalTime(local, seconds))
        return false;
    out = seconds * kSecondMs;
    return true;
}

bool startOfLocalDay(std::int64_t nowMs, int daysBack, std::int64_t& out)
{
    platform::LocalTime local;
    // Rounds toward negative infinity so that instants before 1970 land in the right second: -1500
    // ms gives -2 s, not -1.
    const std::int64_t seconds = nowMs >= 0 ? nowMs / kSecondMs : -((-nowMs + kSecondMs - 1) / kSecondMs);
    if (!platform::toLocalTime(seconds, local))
        return false;
    // The day is stepped back in the local fields and the time set to midnight; fromLocalTime
    // turns those fields back into an instant.
    local.day -= daysBack;
    local.hour = 0;
    local.minute = 0;
    local.second = 0;
    return localMilliseconds(local, out);
}

bool parseSpan(std::string_view text, std::int64_t nowMs, std::int64_t& out)
{
    const char unit = text.back();
    std::int64_t unitMs = 0;
    switch (unit) {
    case 's':
        unitMs = kSecondMs;
        break;
    case 'm':
        unitMs = 60 * kSecondMs;
        break;
    case 'h':
        unitMs = 3600 * kSecondMs;
        break;
    case 'd':
        unitMs = 24 * 3600 * kSecondMs;
        break;
    case 'w':
        unitMs = 7 * 24 * 3600 * kSecondMs;
        break;
    default:
        return false;
    }
    const std::string_view number = text.substr(0, text.size() - 1);
    std::int64_t count = 0;
    // from_chars must consume the whole remainder. For "2h", count is 2 and out = nowMs -
    // 7,200,000.
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), count);
    if (number.empty() || failure != std::errc() || end != number.data() + number.size() || count < 0 ||
        count > kLongestSpanMs / unitMs)
        return false;
    out = nowMs - count * unitMs;
    return true;
}

bool parseIso(std::string_view text, std::int64_t& out)
{
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-' || !isRealDate(*year, *month, *day))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::size_t at = 10;
    // A date alone means midnight. After a 'T' or a space, HH:MM is required, while :SS and a
    // fraction are optional.
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        const auto h = digits(text, at + 1, 2);
        const auto m = digits(text, at + 4, 2);
        if (!h || !m || text.size() < at + 6 || text[at + 3] != ':' || *h > 23 || *m > 59)
            return false;
        hour = *h;
        minute = *m;
        at += 6;
        if (at < text.size() && text[at] == ':') {
            const auto s = digits(text, at + 1, 2);
            if (!s || *s > 59)
                return false;
            second = *s;
            at += 3;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                std::size_t end = at + 1;
                // The first three digits weigh 100, 10 and 1, after which scale is 0. So ".5"
                // gives 500 ms and ".123456" gives 123.
                int scale = 100;
                while (end < text.size() && isDigit(text[end])) {
                    millisecond += (text[end] - '0') * scale;
                    scale /= 10;
                    ++end;
                }
                if (end == at + 1)
                    return false;
                at = end;
            }
        }
    }
    const std::string_view zone = text.substr(at);
    if (zone.empty()) {
        platform::LocalTime local{*year, *month, *day, hour, minute, second};
        if (!localMilliseconds(local, out))
            return false;
        out += millisecond;
        return true;
    }
    std::int64_t offsetMinutes = 0;
    // The accepted zones are Z, ±HH, ±HHMM and ±HH:MM; any other length leaves m empty and fails.
    if (zone != "Z" && zone != "z") {
        const bool west = zone[0] == '-';
        if (!west && zone[0] != '+')
            return false;
        const auto h = digits(zone, 1, 2);
        std::optional<int> m;
        if (zone.size() == 6 && zone[3] == ':')
            m = digits(zone, 4, 2);
        else if (zone.size() == 5)
            m = digits(zone, 3, 2);
        else if (zone.size() == 3)
            m = 0;
        if (!h || !m || *h > 23 || *m > 59)
            return false;
        offsetMinutes = (west ? -1 : 1) * (*h * 60 + *m);
    }
    // The fields are read as UTC and the offset is taken away: 12:00+05:30 is 06:30 UTC,
    // 19,800,000 ms earlier.
    out = utcMilliseconds(*year, *month, *day, hour, minute, second) + millisecond - offsetMinutes * 60 * kSecondMs;
    return true;
}

}  // namespace

bool parseTimeArgument(std::string_view text, std::int64_t nowMs, std::int64_t& out, std::string& error)
{
    bool parsed = false;
    if (text == "now") {
        out = nowMs;
        parsed = true;
    } else if (text == "today" || text == "yesterday") {
        parsed = startOfLocalDay(nowMs, text == "today" ? 0 : 1, out);
    } else if (!text.empty() && isDigit(text.front()) && !isDigit(text.back())) {
        // A digit first and a non-digit last means a span such as 90s. The exception is a long
        // text with '-' at index 4, which is an ISO time ending in a zone letter such as Z.
        parsed = text.size() >= 10 && text[4] == '-' ? parseIso(text, out) : parseSpan(text, nowMs, out);
    } else if (text.size() >= 10) {
        // Any other text of ten or more characters is tried as ISO, which covers numeric offsets
        // such as +01:00; shorter ones fail.
        parsed = parseIso(text, out);
    }
    if (!parsed)
        error = "'" + std::string(text) +
                "' is not a time (use an ISO 8601 date and time such as 2026-12-13T22:20, a span back from now "
                "such as 90s, 30m, 2h, 3d or 1w, or now, today, yesterday)";
    return parsed;
}

}  // namespace s::history
