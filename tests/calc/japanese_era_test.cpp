/*
 * Checks the Japanese era names of dates and the era captions of months. The expected texts come
 * from two sources: short lists of boundary cases, and ICU's Japanese calendar, which is asked
 * about thousands of dates up to 2100. An era's first year is written 元年 instead of 1年, and a date
 * before the first era year or a month that does not exist gives empty text.
 */
#include "calc/japanese_era.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/fieldpos.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <vector>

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

// The era names come from a table of the eras since 1873 instead of ICU's
// formatter: every week from then on, and each day around every change,
// says what ICU's own formatter says.
TEST(JapaneseEraYearTest, TheErasNamedAsIcuNamesThem)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("ja_JP@calendar=japanese");
    // createInstance takes ownership of the time zone it is given, hence the clone: the object
    // getGMT returns belongs to ICU.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
    icu::SimpleDateFormat eraName(icu::UnicodeString(u"G"), locale, status);
    ASSERT_TRUE(U_SUCCESS(status));
    auto icuText = [&](Ymd date) {
        // Drops the fields left from the previous date, so that only the three set below count.
        calendar->clear();
        // The extended year is the Gregorian year here; UCAL_YEAR, read back below, is the year
        // within the era.
        calendar->set(UCAL_EXTENDED_YEAR, YearOf(date));
        // ICU counts months from 0.
        calendar->set(UCAL_MONTH, MonthOf(date) - 1);
        calendar->set(UCAL_DATE, DayOf(date));
        UErrorCode error = U_ZERO_ERROR;
        const int year = calendar->get(UCAL_YEAR, error);
        icu::UnicodeString era;
        icu::FieldPosition position;
        eraName.format(*calendar, era, position);
        std::string text;
        era.toUTF8String(text);
        return text + (year == 1 ? std::string("元") : std::to_string(year)) + "年";
    };
    std::vector<Ymd> dates;
    for (Ymd date = MakeDate(kFirstEraYear, 1, 1); YearOf(date) <= 2100; date = AddDays(date, 7))
        dates.push_back(date);
    // Weekly steps can pass over an error of a day or two at a change, so the days from two before
    // to two after are added one by one.
    for (const Ymd change :
        {MakeDate(1912, 7, 30), MakeDate(1926, 12, 25), MakeDate(1989, 1, 8), MakeDate(2019, 5, 1)})
        for (int d = -2; d <= 2; ++d)
            dates.push_back(AddDays(change, d));
    // ASSERT ends the test at the first difference instead of reporting every date after it.
    for (const Ymd date : dates)
        ASSERT_EQ(JapaneseEraYear(date), icuText(date)) << FormatDate(date);
}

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

// 1989/1 shows both eras, the older first and joined by ・, because the change falls on 8 January.
// 2019/5 shows only the new one, as the change falls on its first day.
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
