#include "core/clock.h"
#include "core/clock_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>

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
    ASSERT_EQ(date.has_value(), GetParam().date != nullptr);
    if (date) {
        EXPECT_EQ(FormatDate(*date), GetParam().date);
    }
}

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
    SetTodayForTesting(std::nullopt);

    if (std::getenv("MEMORAKU_TODAY"))
        GTEST_SKIP() << "MEMORAKU_TODAY is set for this run";
    Ymd before = LocalDate();
    Ymd today = Today();
    Ymd after = LocalDate();
    EXPECT_TRUE(today == before || today == after);
}

} // namespace
} // namespace memoran
