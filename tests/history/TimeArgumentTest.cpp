// The moments --since and --until take.
#include "history/TimeArgument.h"
#include "platform/SystemClock.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using s::history::parseTimeArgument;

// 2026-12-13T22:20:42.500Z
constexpr std::int64_t kNow = 1797200442500;

TEST(TimeArgument, IsoTimesSpansAndDays)
{
    s::testing::ScopedEnvironment environment({"TZ"});
    // TZ is set to UTC and tzset makes the C library read it again. ".5" is 500 ms, ",123" shows a
    // comma works as the decimal mark, and offsets are taken away: 23:20+01:00 is 22:20Z. Spans
    // count back from the kNow passed in, "0h" is kNow itself, and a date alone is midnight.
    s::testing::ScopedEnvironment::set("TZ", "UTC");
    ::tzset();
    const struct {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"2026-12-13T22:20:42.5Z", 1797200442500},
        {"2026-12-13T22:20:42Z", 1797200442000},
        {"2026-12-13 22:20Z", 1797200400000},
        {"2026-12-13T23:20:42+01:00", 1797200442000},
        {"2026-12-13T21:20:42-0100", 1797200442000},
        {"2026-12-13", 1797120000000},  // local midnight, and the zone is UTC
        {"2026-12-13T22:20", 1797200400000},
        {"2026-12-13T22:20:42,123", 1797200442123},
        {"now", kNow},
        {"90s", kNow - 90000},
        {"30m", kNow - 1800000},
        {"2h", kNow - 7200000},
        {"3d", kNow - 3 * 86400000LL},
        {"1w", kNow - 7 * 86400000LL},
        {"0h", kNow},
        {"today", 1797120000000},
        {"yesterday", 1797120000000 - 86400000},
    };
    for (const auto& c : cases) {
        std::int64_t moment = 0;
        std::string error;
        // Each text must parse and give exactly the expected moment; the parser's error is printed
        // with any failure.
        EXPECT_TRUE(parseTimeArgument(c.text, kNow, moment, error)) << c.text << ": " << error;
        EXPECT_EQ(moment, c.expected) << c.text;
    }
}

TEST(TimeArgument, LocalTimesFollowTheZone)
{
    s::testing::ScopedEnvironment environment({"TZ"});
    // Asia/Kolkata is five and a half hours ahead of UTC, so local 05:30 is midnight UTC. kNow
    // falls after local midnight there, which makes "today" a later day than it is in UTC.
    s::testing::ScopedEnvironment::set("TZ", "Asia/Kolkata");
    ::tzset();
    std::int64_t moment = 0;
    std::string error;
    ASSERT_TRUE(parseTimeArgument("2026-12-13T05:30", kNow, moment, error)) << error;
    EXPECT_EQ(moment, 1797120000000);  // 00:00 UTC
    ASSERT_TRUE(parseTimeArgument("today", kNow, moment, error)) << error;
    EXPECT_EQ(moment, 1797186600000);  // 2026-12-14 00:00 in India is 2026-12-13 18:30 UTC
    // TZ is unset and tzset is run again, so the zone does not carry over into later code.
    s::testing::ScopedEnvironment::set("TZ", nullptr);
    ::tzset();
}

TEST(TimeArgument, WhatIsNotATimeIsRefusedWithTheReason)
{
    // Each text must fail with an error containing "is not a time". They include unknown words and
    // units, a sign, a number or unit missing, out-of-range fields, a trailing point, a 25-hour
    // offset, a span too large for its number and a date without dashes.
    for (const char* text : {"", "tomorrow", "2h ago", "-2h", "2", "h", "2y", "12:00", "2026-13-01", "2026-02-30",
                             "2026-12-13T25:00", "2026-12-13T22:61", "2026-12-13T22:20:42.", "2026-12-13X",
                             "2026-12-13T22:20+25:00", "99999999999999999999h", "20261213"}) {
        std::int64_t moment = 0;
        std::string error;
        EXPECT_FALSE(parseTimeArgument(text, kNow, moment, error)) << text;
        EXPECT_NE(error.find("is not a time"), std::string::npos) << text;
    }
}

}  // namespace
