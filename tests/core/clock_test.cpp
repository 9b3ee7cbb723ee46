/*
 * Checks how the current date is settled: by an override in ISO form, by a date set for testing,
 * or by the system clock. The override tests pass text straight in and collect warnings in a
 * string stream, so they leave the environment alone. The Today() tests share the testing date,
 * which holds until it is cleared, and they compare with the system date only when MEMORAKU_TODAY
 * is unset.
 */
#include "core/clock.h"
#include "core/clock_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string_view>

namespace memoran {
namespace {

struct OverrideCase
{
    const char* value;
    const char* date; // nullptr: unreadable
};

class ParseTodayOverrideTest : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P(ParseTodayOverrideTest, ReadsIsoDates)
{
    std::optional<Ymd> date = ParseTodayOverride(GetParam().value);
    // Stops here on a mismatch, so a null expected date never reaches the string comparison below.
    ASSERT_EQ(date.has_value(), GetParam().date != nullptr);
    if (date) {
        EXPECT_EQ(FormatDate(*date), GetParam().date);
    }
}

// Month and day may have a single digit, but the date must exist (2023 has no 29 February) and
// nothing may stand before or after it, not even a space.
INSTANTIATE_TEST_SUITE_P(Values, ParseTodayOverrideTest,
    ::testing::Values(OverrideCase {"2024-02-29", "2024/02/29"},
        OverrideCase {"2015-4-1", "2015/04/01"}, OverrideCase {"2035-12-31", "2035/12/31"},
        OverrideCase {"2023-02-29", nullptr}, OverrideCase {"2024/02/29", nullptr},
        OverrideCase {"2024-02-29x", nullptr}, OverrideCase {" 2024-02-29", nullptr},
        OverrideCase {"2024-13-01", nullptr}, OverrideCase {"today", nullptr},
        OverrideCase {"", nullptr}));

TEST(TodayFromEnvironmentValueTest, UnsetOrEmptyIsSilent)
{
    std::ostringstream warnings;
    EXPECT_FALSE(TodayFromEnvironmentValue(nullptr, warnings).has_value());
    EXPECT_FALSE(TodayFromEnvironmentValue("", warnings).has_value());
    EXPECT_EQ(warnings.str(), "");
}

TEST(TodayFromEnvironmentValueTest, ReadableValueSetsTheDate)
{
    std::ostringstream warnings;
    std::optional<Ymd> date = TodayFromEnvironmentValue("2015-04-01", warnings);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(FormatDate(*date), "2015/04/01");
    EXPECT_EQ(warnings.str(), "");
}

TEST(TodayFromEnvironmentValueTest, UnreadableValueWarnsOnceOnOneLine)
{
    std::ostringstream warnings;
    EXPECT_FALSE(TodayFromEnvironmentValue("2015-02-30", warnings).has_value());
    const std::string text = warnings.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("MEMORAKU_TODAY"), std::string::npos);
    EXPECT_NE(text.find("2015-02-30"), std::string::npos);
}

// tm_year counts from 1900 and tm_mon from 0, so 124, 1 and 29 become 2024/02/29.
Ymd LocalDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

TEST(TodayTest, TestingDateWinsUntilCleared)
{
    SetTodayForTesting(MakeDate(2019, 12, 31));
    EXPECT_EQ(FormatDate(Today()), "2019/12/31");
    SetTodayForTesting(MakeDate(2024, 2, 29));
    EXPECT_EQ(FormatDate(Today()), "2024/02/29");
    // Cleared before the possible skip; otherwise the fixed date would stay set for later tests in
    // the same process.
    SetTodayForTesting(std::nullopt);

    if (std::getenv("MEMORAKU_TODAY"))
        GTEST_SKIP() << "MEMORAKU_TODAY is set for this run";
    // Midnight may pass while the test runs, so Today() may match the date read just before it or
    // just after it.
    Ymd before = LocalDate();
    Ymd today = Today();
    Ymd after = LocalDate();
    EXPECT_TRUE(today == before || today == after);
}

// Zones the clock's tests run in, with their fixed offsets: neither keeps
// summer time, so the local date follows from the UTC time alone. Between them
// the local date differs from the UTC date at every hour of the day (ahead from
// 10:00 UTC, behind until 11:00 UTC), so a clock reading UTC fails in one.
struct ZoneOffset
{
    const char* zone;
    int hours;
};

constexpr ZoneOffset kZoneOffsets[] = {
    {"UTC", 0},
    {"Pacific/Kiritimati", 14},
    {"Pacific/Pago_Pago", -11},
};

std::optional<int> OffsetHours(const char* zone)
{
    if (zone == nullptr)
        return std::nullopt;
    for (const ZoneOffset& z : kZoneOffsets) {
        // Going through string_view compares the characters; two plain pointers would compare
        // addresses.
        if (std::string_view(z.zone) == zone)
            return z.hours;
    }
    return std::nullopt;
}

// Shifts the UTC time by the offset and cuts it down to the day, without asking the system's zone
// data. 10:00 UTC on 2024/01/01 gives 2024/01/02 at +14 and 2023/12/31 at -11.
Ymd DateAtOffset(std::time_t utc, int hours)
{
    using namespace std::chrono;
    const sys_seconds local = sys_seconds(seconds(utc)) + std::chrono::hours(hours);
    return Ymd(floor<days>(local));
}

TEST(TodayTest, SystemDateIsTheDateInTheZone)
{
    if (std::getenv("MEMORAKU_TODAY"))
        GTEST_SKIP() << "MEMORAKU_TODAY is set for this run";
    const char* zone = std::getenv("TZ");
    const std::optional<int> hours = OffsetHours(zone);
    if (!hours)
        GTEST_SKIP() << "no known offset for TZ=" << (zone ? zone : "(unset)");

    // An unknown zone name reads as UTC without a word: say so rather than
    // blame the clock.
    std::time_t probe = std::time(nullptr);
    std::tm local {};
    localtime_r(&probe, &local);
    // tm_gmtoff counts seconds east of UTC, so +14 hours must read 50400.
    ASSERT_EQ(local.tm_gmtoff, *hours * 3600L) << "is tzdata installed for TZ=" << zone << "?";

    SetTodayForTesting(std::nullopt);
    const std::time_t before = std::time(nullptr);
    const Ymd today = Today();
    const std::time_t after = std::time(nullptr);
    const Ymd first = DateAtOffset(before, *hours);
    const Ymd last = DateAtOffset(after, *hours);
    EXPECT_TRUE(today == first || today == last)
        << "Today() " << FormatDate(today) << ", the date in " << zone << " " << FormatDate(first)
        << ", in UTC " << FormatDate(DateAtOffset(before, 0));
}

} // namespace
} // namespace memoran
