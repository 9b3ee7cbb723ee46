/*
 * Pins down the calendar arithmetic and the text forms of dates, mostly through tables of cases
 * whose results are compared as FormatDate text. A fault in FormatDate would therefore show up in
 * many of the other tests too. Two ways of treating a day that does not exist are kept apart:
 * MakeDate carries the surplus into the next month, while AddYears and AddMonths fall back to the
 * month's last day.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

namespace memoran {
namespace {

// Builds the date straight from its parts, with neither ParseDate's limits nor MakeDate's
// carrying, so the tests can use years such as 0 or -45.
Ymd D(int y, unsigned m, unsigned d)
{
    return Ymd {std::chrono::year {y}, std::chrono::month {m}, std::chrono::day {d}};
}

struct ParseCase
{
    const char* text;
    const char* formatted; // nullptr: not a date
};

class ParseDateTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseDateTest, ReadsOnlyRealDatesInEitherForm)
{
    const ParseCase& c = GetParam();
    std::optional<Ymd> date = ParseDate(c.text);
    EXPECT_EQ(IsValidDate(c.text), c.formatted != nullptr);
    if (c.formatted) {
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(FormatDate(*date), c.formatted);
        EXPECT_EQ(NormalizeDateText(c.text), c.formatted);
    } else {
        EXPECT_FALSE(date.has_value());
        // Text that is not a date comes back unchanged, so a caller can't tell from
        // NormalizeDateText alone whether it was readable.
        EXPECT_EQ(NormalizeDateText(c.text), c.text);
    }
}

// The year needs exactly four digits, month and day one or two. Spaces are dropped around the text
// but refused inside it. 2000 has a leap day and 2100 has none, as a century year must divide by
// 400.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDateTest,
    ::testing::Values(ParseCase {"2015/04/01", "2015/04/01"}, ParseCase {"2015/4/1", "2015/04/01"},
        ParseCase {"2015/04/1", "2015/04/01"}, ParseCase {" 2015/12/31  ", "2015/12/31"},
        ParseCase {"2016/02/29", "2016/02/29"}, ParseCase {"2000/2/29", "2000/02/29"},
        ParseCase {"1000/04/01", "1000/04/01"}, ParseCase {"2015/02/30", nullptr},
        ParseCase {"2015/13/01", nullptr}, ParseCase {"2015/00/10", nullptr},
        ParseCase {"2015/01/00", nullptr}, ParseCase {"2100/02/29", nullptr},
        ParseCase {"0000/01/01", nullptr}, ParseCase {"abc", nullptr}, ParseCase {"", nullptr},
        ParseCase {"15/04/01", nullptr}, ParseCase {"20150/4/1", nullptr},
        ParseCase {"2015/004/01", nullptr}, ParseCase {"2015-04-01", nullptr},
        ParseCase {"2015/4/1x", nullptr}, ParseCase {"2015/4/", nullptr},
        ParseCase {"2015//1", nullptr}, ParseCase {"2015/ 4/1", nullptr}));

TEST(FormatDateTest, PadsEveryPart)
{
    EXPECT_EQ(FormatDate(D(999, 1, 2)), "0999/01/02");
    EXPECT_EQ(FormatDate(D(2015, 11, 15)), "2015/11/15");
}

struct FormatCase
{
    int year;
    unsigned month, day;
    const char* expected;
};

class FormatDateYears : public ::testing::TestWithParam<FormatCase>
{
};

// Years that ParseDate never gives still format as "%04d" would.
TEST_P(FormatDateYears, PadsTheYearToFourPlacesSignIncluded)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatDate(D(c.year, c.month, c.day)), c.expected);
}

// The minus sign takes one of the four places: -1 gives "-001", not "-0001". Longer years are
// never cut, so -1000 fills five places.
INSTANTIATE_TEST_SUITE_P(Years, FormatDateYears,
    ::testing::Values(FormatCase {1, 1, 1, "0001/01/01"}, FormatCase {10, 10, 10, "0010/10/10"},
        FormatCase {9999, 12, 31, "9999/12/31"}, FormatCase {0, 3, 9, "0000/03/09"},
        FormatCase {10000, 1, 1, "10000/01/01"}, FormatCase {32767, 12, 31, "32767/12/31"},
        FormatCase {-1, 1, 1, "-001/01/01"}, FormatCase {-45, 6, 30, "-045/06/30"},
        FormatCase {-1000, 2, 28, "-1000/02/28"}, FormatCase {-32767, 1, 1, "-32767/01/01"}));

struct MakeCase
{
    int year, month, day;
    const char* expected;
};

class MakeDateTest : public ::testing::TestWithParam<MakeCase>
{
};

TEST_P(MakeDateTest, CarriesLikeASerialDay)
{
    const MakeCase& c = GetParam();
    EXPECT_EQ(FormatDate(MakeDate(c.year, c.month, c.day)), c.expected);
}

// Parts out of range count on from the nearest real date. Day 40 of January 2020 is 40 - 31 = 9
// February, month 0 is December of the year before, and day 0 is the last day of the month before,
// so 2020, 3, 0 gives 2020/02/29.
INSTANTIATE_TEST_SUITE_P(Parts, MakeDateTest,
    ::testing::Values(MakeCase {2023, 2, 29, "2023/03/01"}, MakeCase {2019, 2, 30, "2019/03/02"},
        MakeCase {2076, 2, 29, "2076/02/29"}, MakeCase {2086, 2, 29, "2086/03/01"},
        MakeCase {2021, 4, 1, "2021/04/01"}, MakeCase {2020, 1, 40, "2020/02/09"},
        MakeCase {2020, 12, 32, "2021/01/01"}, MakeCase {2020, 13, 1, "2021/01/01"},
        MakeCase {2020, 0, 15, "2019/12/15"}, MakeCase {2020, 3, 0, "2020/02/29"},
        MakeCase {2021, 1, -1, "2020/12/30"}));

// Shared by the year and month tests. The base must be a date ParseDate can read, since its result
// is dereferenced unchecked.
struct ShiftCase
{
    const char* base;
    int amount;
    const char* expected;
};

class AddYearsTest : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P(AddYearsTest, ClampsTheLeapDay)
{
    const ShiftCase& c = GetParam();
    EXPECT_EQ(FormatDate(AddYears(*ParseDate(c.base), c.amount)), c.expected);
}

// 2016/02/29 plus 70 years lands in 2086, which has no leap day, and gives 2086/02/28;
// MakeDate(2086, 2, 29) gives 1 March instead.
INSTANTIATE_TEST_SUITE_P(Years, AddYearsTest,
    ::testing::Values(ShiftCase {"2020/02/29", 1, "2021/02/28"},
        ShiftCase {"2016/02/29", 1, "2017/02/28"}, ShiftCase {"2016/02/29", 60, "2076/02/29"},
        ShiftCase {"2016/02/29", 70, "2086/02/28"}, ShiftCase {"2000/02/29", -1, "1999/02/28"},
        ShiftCase {"2019/07/07", 30, "2049/07/07"}, ShiftCase {"2015/04/01", 0, "2015/04/01"}));

class AddMonthsTest : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P(AddMonthsTest, ClampsToTheMonthEnd)
{
    const ShiftCase& c = GetParam();
    EXPECT_EQ(FormatDate(AddMonths(*ParseDate(c.base), c.amount)), c.expected);
}

// 81 months are 6 years and 9 months, so 2015/12/31 moves to September 2022, which has no 31st,
// and ends on the 30th.
INSTANTIATE_TEST_SUITE_P(Months, AddMonthsTest,
    ::testing::Values(ShiftCase {"2015/01/31", 1, "2015/02/28"},
        ShiftCase {"2016/01/31", 1, "2016/02/29"}, ShiftCase {"2015/03/31", -1, "2015/02/28"},
        ShiftCase {"2015/05/31", 1, "2015/06/30"}, ShiftCase {"2015/12/15", 1, "2016/01/15"},
        ShiftCase {"2015/01/15", -1, "2014/12/15"}, ShiftCase {"2015/04/01", 81, "2022/01/01"},
        ShiftCase {"2015/12/31", 81, "2022/09/30"}));

struct SchoolCase
{
    const char* birth;
    int schoolYear;
};

class SchoolYearTest : public ::testing::TestWithParam<SchoolCase>
{
};

// Base + 81 months - 1 day: the year a child starts school.
TEST_P(SchoolYearTest, EightyOneMonthsLessADay)
{
    const SchoolCase& c = GetParam();
    EXPECT_EQ(YearOf(AddDays(AddMonths(*ParseDate(c.birth), 81), -1)), c.schoolYear);
}

// The year turns between 1 and 2 April. 2015/04/01 moves to 2022/01/01 and, less a day, to
// 2021/12/31, giving 2021; 2015/04/02 ends on 2022/01/01, giving 2022. Without the day taken off,
// both would give 2022.
INSTANTIATE_TEST_SUITE_P(Births, SchoolYearTest,
    ::testing::Values(SchoolCase {"2015/01/01", 2021}, SchoolCase {"2015/04/01", 2021},
        SchoolCase {"2015/04/02", 2022}, SchoolCase {"2015/12/31", 2022},
        SchoolCase {"2016/02/29", 2022}));

TEST(DaysBetweenTest, CountsSignedCalendarDays)
{
    // The count runs from the first date to the second and is negative when the second is earlier.
    // Here it passes 29 February, hence 2 where 2021 gives 1.
    EXPECT_EQ(DaysBetween(D(2020, 2, 28), D(2020, 3, 1)), 2);
    EXPECT_EQ(DaysBetween(D(2021, 2, 28), D(2021, 3, 1)), 1);
    EXPECT_EQ(DaysBetween(D(2020, 3, 1), D(2020, 2, 28)), -2);
    EXPECT_EQ(DaysBetween(D(2015, 1, 1), D(2016, 1, 1)), 365);
    EXPECT_EQ(DaysBetween(D(2015, 6, 6), D(2015, 6, 6)), 0);
    EXPECT_EQ(DaysBetween(D(2015, 12, 31), D(2016, 1, 1)), 1);
}

TEST(AddDaysTest, CrossesMonthsAndYears)
{
    EXPECT_EQ(FormatDate(AddDays(D(2015, 12, 31), 1)), "2016/01/01");
    EXPECT_EQ(FormatDate(AddDays(D(2016, 3, 1), -1)), "2016/02/29");
    EXPECT_EQ(FormatDate(AddDays(D(2015, 4, 1), 14)), "2015/04/15");
}

TEST(DatePartsTest, LastDayOfMonthAndParts)
{
    EXPECT_EQ(FormatDate(LastDayOfMonth(2024, 2)), "2024/02/29");
    EXPECT_EQ(FormatDate(LastDayOfMonth(2023, 2)), "2023/02/28");
    EXPECT_EQ(FormatDate(LastDayOfMonth(1900, 2)), "1900/02/28");
    EXPECT_EQ(FormatDate(LastDayOfMonth(2023, 4)), "2023/04/30");
    // A month past 12 carries into the next year, as in MakeDate.
    EXPECT_EQ(FormatDate(LastDayOfMonth(2023, 13)), "2024/01/31");
    Ymd date = D(2015, 11, 5);
    EXPECT_EQ(YearOf(date), 2015);
    EXPECT_EQ(MonthOf(date), 11);
    EXPECT_EQ(DayOf(date), 5);
}

// Weekdays run from 1 for Sunday to 7 for Saturday, unlike tm_wday, which starts at 0.
struct WeekdayCase
{
    const char* date;
    int weekday;
    const char* shortName;
    const char* fullName;
};

class WeekdayTest : public ::testing::TestWithParam<WeekdayCase>
{
};

TEST_P(WeekdayTest, CountsFromSundayWithJapaneseNames)
{
    const WeekdayCase& c = GetParam();
    int weekday = Weekday(*ParseDate(c.date));
    EXPECT_EQ(weekday, c.weekday);
    EXPECT_EQ(WeekdayShort(weekday), c.shortName);
    EXPECT_EQ(WeekdayFull(weekday), c.fullName);
}

INSTANTIATE_TEST_SUITE_P(Days, WeekdayTest,
    ::testing::Values(WeekdayCase {"2024/01/07", 1, "日", "日曜日"},
        WeekdayCase {"2024/01/08", 2, "月", "月曜日"},
        WeekdayCase {"2024/01/09", 3, "火", "火曜日"},
        WeekdayCase {"2015/04/01", 4, "水", "水曜日"},
        WeekdayCase {"2024/01/11", 5, "木", "木曜日"},
        WeekdayCase {"2024/01/12", 6, "金", "金曜日"},
        WeekdayCase {"2024/01/13", 7, "土", "土曜日"},
        WeekdayCase {"2016/02/29", 2, "月", "月曜日"}));

TEST(WeekdayNamesTest, OutOfRangeIsEmpty)
{
    EXPECT_EQ(WeekdayShort(0), "");
    EXPECT_EQ(WeekdayFull(8), "");
}

// Stricter than ParseDate on form, as it wants padded parts and no spaces around them, but looser
// on content: 2015/02/30 passes. A true result does not mean that ParseDate will read the text.
TEST(DatesTest, PaddedDateTextIsTheShapeOnly)
{
    EXPECT_TRUE(IsPaddedDateText("2015/04/01"));
    EXPECT_TRUE(IsPaddedDateText("2015/02/30")); // shape, not a real date
    for (const char* text : {"2015/4/1", "2015/04/1x", " 2015/04/01", "2015-04-01", "", "20150401"})
        EXPECT_FALSE(IsPaddedDateText(text)) << text;
}

} // namespace
} // namespace memoran
