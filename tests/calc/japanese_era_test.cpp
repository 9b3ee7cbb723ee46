#include "calc/japanese_era.h"

#include <gtest/gtest.h>

#include <string>

namespace memoran {
namespace {

struct EraCase
{
    int year, month, day;
    const char* expected;
};

class JapaneseEraYearTest : public testing::TestWithParam<EraCase>
{
};

TEST_P(JapaneseEraYearTest, NamesTheEraAndItsYear)
{
    const EraCase& c = GetParam();
    EXPECT_EQ(JapaneseEraYear(MakeDate(c.year, c.month, c.day)), c.expected)
        << c.year << "/" << c.month << "/" << c.day;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, JapaneseEraYearTest,
    testing::Values(EraCase {1989, 1, 7, "昭和64年"}, EraCase {1989, 1, 8, "平成元年"},
        EraCase {2019, 4, 30, "平成31年"}, EraCase {2019, 5, 1, "令和元年"},
        EraCase {1926, 12, 24, "大正15年"}, EraCase {1926, 12, 25, "昭和元年"},
        EraCase {1912, 7, 29, "明治45年"}, EraCase {1912, 7, 30, "大正元年"},
        EraCase {2026, 12, 18, "令和8年"}, EraCase {2020, 2, 29, "令和2年"},
        EraCase {1873, 1, 1, "明治6年"},
        // The lunisolar years before the Gregorian calendar get no era.
        EraCase {1872, 12, 31, ""}));

struct CaptionCase
{
    int year, month;
    const char* expected;
};

class JapaneseEraCaptionTest : public testing::TestWithParam<CaptionCase>
{
};

TEST_P(JapaneseEraCaptionTest, ShowsTheErasOfTheMonth)
{
    const CaptionCase& c = GetParam();
    EXPECT_EQ(JapaneseEraCaption(c.year, c.month), c.expected) << c.year << "/" << c.month;
}

INSTANTIATE_TEST_SUITE_P(Months, JapaneseEraCaptionTest,
    testing::Values(CaptionCase {2026, 12, "令和8年"},
        // An era that begins within the month: both.
        CaptionCase {1989, 1, "昭和64年・平成元年"}, CaptionCase {1989, 2, "平成元年"},
        CaptionCase {1926, 12, "大正15年・昭和元年"},
        // 2019 changes era between months: April is Heisei, May Reiwa.
        CaptionCase {2019, 4, "平成31年"}, CaptionCase {2019, 5, "令和元年"},
        CaptionCase {1872, 12, ""}, CaptionCase {2026, 13, ""}));

} // namespace
} // namespace memoran
