/*
 * Tests turn byte counts and millisecond times into the short texts a change row shows. Sizes use
 * 1024-byte steps up to TB with three significant digits. Times read as "month day, two spaces,
 * padded clock and seconds" in the process's time zone. A separate case list covers a broken-down
 * time whose month is out of range.
 */
#include "changelog/ChangeTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

// Powers of 1024, so the size cases read as whole units plus a remainder.
constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = kKilo * 1024;
constexpr std::int64_t kGiga = kMega * 1024;
constexpr std::int64_t kTera = kGiga * 1024;

// The digits after the point are cut, not rounded: 1075 / 1024 = 1.0498 gives "1.04", and 10239
// gives "9.99" rather than "10.0". Sizes from 100 KB up show no decimals (153600 / 1024 = 150).
// Only -1 and lower give "-", while -2 gives an empty text.
TEST(FormatSize, UnitsAndDecimals)
{
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {-2, ""},
        {-1, "-"},
        {-1000, "-"},
        {std::numeric_limits<std::int64_t>::min(), "-"},
        {0, "0 B"},
        {999, "999 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1034, "1.00 KB"},
        {1075, "1.04 KB"},
        {1536, "1.50 KB"},
        {10239, "9.99 KB"},
        {15872, "15.5 KB"},
        {99 * kKilo + 1023, "99.9 KB"},
        {153600, "150 KB"},
        {1023 * kKilo + 1023, "1023 KB"},
        {5 * kMega + 512 * kKilo, "5.50 MB"},
        {10 * kGiga + 100 * kMega, "10.0 GB"},
        {3 * kTera + 256 * kGiga, "3.25 TB"},
        // Groups above TB are not looked at.
        {1024 * kTera, "0 B"},
        {1024 * kTera + 1536, "1.50 KB"},
        {std::numeric_limits<std::int64_t>::max(), "1023 TB"},
    };
    // Streams the byte count so a failing row names its case.
    for (const auto& c : cases)
        EXPECT_EQ(fa::formatSize(c.bytes), c.text) << c.bytes;
}

// Runs each case in a time zone of its own and restores the process's zone afterwards.
class FormatTime : public ::testing::Test {
protected:
    // Saves TZ only if it is set, so TearDown can tell "was unset" from "was empty".
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ"))
            m_savedZone = zone;
    }
    void TearDown() override
    {
        if (m_savedZone)
            ::setenv("TZ", m_savedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    static void useZone(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    std::optional<std::string> m_savedZone;
};

// Milliseconds are cut to whole seconds, so 999 still shows second 00 and -1000 is the last second
// of the previous day. In a POSIX TZ string the sign is inverted: "XYZ-3" is three hours east and
// "XYZ+5" five hours west.
TEST_F(FormatTime, MonthDayAndPaddedClock)
{
    const struct {
        const char* zone;
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {"UTC0", 0, "Jan 1  00:00 00"},
        {"UTC0", 999, "Jan 1  00:00 00"},
        {"UTC0", 1700000000123, "Nov 14  22:13 20"},
        {"UTC0", 1709164805000, "Feb 29  00:00 05"},
        {"UTC0", -1000, "Dec 31  23:59 59"},
        // Three hours east of UTC: the local clock, not UTC's.
        {"XYZ-3", 1700000000123, "Nov 15  01:13 20"},
        {"XYZ+5", 0, "Dec 31  19:00 00"},
        // The ends of the range still convert with a 64-bit time_t.
        {"UTC0", std::numeric_limits<std::int64_t>::max(), "Aug 17  07:12 55"},
        {"UTC0", std::numeric_limits<std::int64_t>::min(), "May 16  16:47 05"},
    };
    for (const auto& c : cases) {
        // The zone is switched before each conversion because the cases mix zones in one loop.
        useZone(c.zone);
        EXPECT_EQ(fa::formatTime(c.milliseconds), c.text) << c.zone << ' ' << c.milliseconds;
    }
}

// Months 0, 13 and -1 all drop the month name and the space after it, but the day and clock are
// still printed.
TEST(FormatLocalTime, WithoutAValidMonthTheMonthAndItsSpaceAreLeftOut)
{
    const struct {
        s::platform::LocalTime time;
        const char* text;
    } cases[] = {
        {{2024, 1, 2, 3, 4, 5}, "Jan 2  03:04 05"},
        {{2024, 12, 31, 23, 59, 59}, "Dec 31  23:59 59"},
        // What a time the system cannot convert gives.
        {{}, "0  00:00 00"},
        {{2024, 0, 9, 10, 11, 12}, "9  10:11 12"},
        {{2024, 13, 9, 10, 11, 12}, "9  10:11 12"},
        {{2024, -1, 9, 10, 11, 12}, "9  10:11 12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fa::formatTime(c.time), c.text) << c.time.month;
}

}  // namespace
