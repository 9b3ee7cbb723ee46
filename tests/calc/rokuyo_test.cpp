#include "calc/rokuyo.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <array>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace memoran {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The 旧暦 is kept as a table of month starts; ICU's Korean lunisolar
// calendar, whose new moons and solar terms are reckoned at UTC+9 from 1912
// on, is what it was taken from, and every day of the range must still read
// as ICU reads it.
TEST(KyurekiTableTest, EveryDayIsIcusLunisolarDate)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("ja_JP@calendar=dangi"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    constexpr int kDangiYearOffset = 2333;
    const sys_days first {
        Ymd {std::chrono::year {kFirstRokuyoYear}, std::chrono::January, std::chrono::day {1}}};
    const sys_days last {
        Ymd {std::chrono::year {kLastRokuyoYear}, std::chrono::December, std::chrono::day {31}}};
    int checked = 0;
    for (sys_days d = first; d <= last; d += days {1}) {
        calendar->setTime(double(d.time_since_epoch().count()) * 86400000.0, status);
        const KyurekiDate icu {calendar->get(UCAL_EXTENDED_YEAR, status) - kDangiYearOffset,
            calendar->get(UCAL_MONTH, status) + 1, calendar->get(UCAL_IS_LEAP_MONTH, status) != 0,
            calendar->get(UCAL_DATE, status)};
        ASSERT_TRUE(U_SUCCESS(status));
        const std::optional<KyurekiDate> kept = KyurekiDateOf(Ymd {d});
        ASSERT_TRUE(kept.has_value()) << FormatDate(Ymd {d});
        ASSERT_EQ(*kept, icu) << FormatDate(Ymd {d}) << ": " << KyurekiText(*kept) << " against "
                              << KyurekiText(icu);
        ++checked;
    }
    EXPECT_EQ(checked, int((last - first).count()) + 1);
    EXPECT_FALSE(KyurekiDateOf(Ymd {first - days {1}}).has_value());
    EXPECT_FALSE(KyurekiDateOf(Ymd {last + days {1}}).has_value());
}

std::string Describe(const std::optional<KyurekiDate>& date)
{
    return date ? KyurekiText(*date) : std::string("(none)");
}

struct AlmanacCase
{
    int year, month, day;
    const char* rokuyo;
};

void PrintTo(const AlmanacCase& c, std::ostream* out)
{
    *out << c.year << "/" << c.month << "/" << c.day;
}

class RokuyoAlmanacTest : public testing::TestWithParam<AlmanacCase>
{
};

TEST_P(RokuyoAlmanacTest, NamesTheDay)
{
    const AlmanacCase& c = GetParam();
    EXPECT_EQ(RokuyoName(c.year, c.month, c.day), c.rokuyo)
        << c.year << "/" << c.month << "/" << c.day << " "
        << Describe(KyurekiDateOf(c.year, c.month, c.day));
}

// Every almanac starts 旧暦 1月1日 and 7月1日 with 先勝 and each further
// month one step on (2月1日 友引 .. 6月1日 赤口), then walks the six in order
// day by day within the month; a new month breaks the walk.
INSTANTIATE_TEST_SUITE_P(NewYearsDays, RokuyoAlmanacTest,
    testing::Values(AlmanacCase {2025, 1, 29, "先勝"}, AlmanacCase {2026, 2, 17, "先勝"},
        AlmanacCase {2020, 1, 25, "先勝"}, AlmanacCase {2024, 2, 10, "先勝"},
        // The six in order from 2025's 旧正月.
        AlmanacCase {2025, 1, 30, "友引"}, AlmanacCase {2025, 1, 31, "先負"},
        AlmanacCase {2025, 2, 1, "仏滅"}, AlmanacCase {2025, 2, 2, "大安"},
        AlmanacCase {2025, 2, 3, "赤口"}, AlmanacCase {2025, 2, 4, "先勝"},
        // 旧暦 2024年12月29日, the eve of the new year: (12 + 29) mod 6 = 5, 仏滅,
        // and the next day starts over at 先勝 instead of going on to 大安.
        AlmanacCase {2025, 1, 28, "仏滅"}));

INSTANTIATE_TEST_SUITE_P(SeventhMonths, RokuyoAlmanacTest,
    testing::Values(AlmanacCase {2026, 8, 13, "先勝"}, AlmanacCase {2027, 8, 2, "先勝"},
        AlmanacCase {2017, 8, 22, "先勝"}));

// Day 1 of each further month of 旧暦 2025 (2月1日 2025-02-28 .. 11月1日
// 2025-12-20), 閏6月 counting as 6.
INSTANTIATE_TEST_SUITE_P(MonthFirsts2025, RokuyoAlmanacTest,
    testing::Values(AlmanacCase {2025, 2, 28, "友引"}, AlmanacCase {2025, 3, 29, "先負"},
        AlmanacCase {2025, 4, 28, "仏滅"}, AlmanacCase {2025, 5, 27, "大安"},
        AlmanacCase {2025, 6, 25, "赤口"}, AlmanacCase {2025, 7, 25, "赤口"},
        AlmanacCase {2025, 8, 23, "先勝"}, AlmanacCase {2025, 9, 22, "友引"},
        AlmanacCase {2025, 10, 21, "先負"}, AlmanacCase {2025, 11, 20, "仏滅"},
        AlmanacCase {2025, 12, 20, "大安"}));

// The first days of 旧暦 months at known new moons. A solar eclipse happens
// only at a new moon, and the 旧暦 month begins on the day of the new moon in
// Japan's time, so each eclipse's day in UTC+9 is a day 1. Times of greatest
// eclipse from F. Espenak and J. Meeus, "Five Millennium Canon of Solar
// Eclipses: -1999 to +3000", NASA/TP-2006-214141 (all several hours away
// from midnight in UTC+9). The month numbers count on from each year's
// 旧正月, the Lunar New Year holiday of those years (1912-02-18, 2016-02-08,
// 2020-01-25, 2023-01-22, 2024-02-10, 2025-01-29, 2026-02-17, 2027-02-07),
// over the leap months the almanacs print (2009 閏5月, 2012 閏3月, 2020
// 閏4月, 2023 閏2月); 0 where only the day is checked.
struct NewMoonCase
{
    const char* eclipse; // greatest eclipse, UTC
    int year, month, day; // its date in UTC+9
    int kyurekiMonth;
};

void PrintTo(const NewMoonCase& c, std::ostream* out)
{
    *out << c.eclipse;
}

class NewMoonTest : public testing::TestWithParam<NewMoonCase>
{
};

TEST_P(NewMoonTest, StartsAMonth)
{
    const NewMoonCase& c = GetParam();
    const std::optional<KyurekiDate> first = KyurekiDateOf(c.year, c.month, c.day);
    ASSERT_TRUE(first) << c.eclipse;
    EXPECT_EQ(first->day, 1) << c.eclipse << " " << KyurekiText(*first);
    if (c.kyurekiMonth != 0) {
        EXPECT_EQ(first->month, c.kyurekiMonth) << c.eclipse << " " << KyurekiText(*first);
        EXPECT_FALSE(first->leap) << c.eclipse << " " << KyurekiText(*first);
    }
    // The day before ends the previous month, on its 29th or 30th.
    const Ymd before = AddDays(MakeDate(c.year, c.month, c.day), -1);
    const std::optional<KyurekiDate> eve = KyurekiDateOf(before);
    ASSERT_TRUE(eve) << c.eclipse;
    EXPECT_TRUE(eve->day == 29 || eve->day == 30) << c.eclipse << " " << KyurekiText(*eve);
}

INSTANTIATE_TEST_SUITE_P(SolarEclipses, NewMoonTest,
    testing::Values(NewMoonCase {"1912-04-17 11:34", 1912, 4, 17, 3},
        NewMoonCase {"1912-10-10 13:36", 1912, 10, 10, 0},
        NewMoonCase {"1936-06-19 05:20", 1936, 6, 19, 0},
        NewMoonCase {"1948-05-09 02:26", 1948, 5, 9, 0},
        NewMoonCase {"1958-04-19 03:27", 1958, 4, 19, 0},
        NewMoonCase {"1963-07-20 20:36", 1963, 7, 21, 0},
        NewMoonCase {"1987-09-23 03:12", 1987, 9, 23, 0},
        NewMoonCase {"2009-07-22 02:35", 2009, 7, 22, 6},
        NewMoonCase {"2012-05-20 23:53", 2012, 5, 21, 4},
        NewMoonCase {"2016-03-09 01:58", 2016, 3, 9, 2},
        NewMoonCase {"2019-12-26 05:18", 2019, 12, 26, 12},
        NewMoonCase {"2020-06-21 06:41", 2020, 6, 21, 5},
        NewMoonCase {"2023-04-20 04:17", 2023, 4, 20, 3},
        NewMoonCase {"2024-04-08 18:18", 2024, 4, 9, 3},
        NewMoonCase {"2024-10-02 18:46", 2024, 10, 3, 9},
        NewMoonCase {"2025-03-29 10:48", 2025, 3, 29, 3},
        NewMoonCase {"2025-09-21 19:43", 2025, 9, 22, 8},
        NewMoonCase {"2026-02-17 12:13", 2026, 2, 17, 1},
        NewMoonCase {"2026-08-12 17:47", 2026, 8, 13, 7},
        NewMoonCase {"2027-08-02 10:07", 2027, 8, 2, 7},
        NewMoonCase {"2030-06-01 06:29", 2030, 6, 1, 0},
        NewMoonCase {"2035-09-02 01:56", 2035, 9, 2, 0},
        NewMoonCase {"2063-08-24 01:22", 2063, 8, 24, 0}));

// A leap month: its first and last day, and the months on either side.
struct LeapCase
{
    int month; // the leap month's number
    Ymd first, last;
};

void PrintTo(const LeapCase& c, std::ostream* out)
{
    *out << FormatDate(c.first);
}

class LeapMonthTest : public testing::TestWithParam<LeapCase>
{
};

TEST_P(LeapMonthTest, FollowsItsMonth)
{
    const LeapCase& c = GetParam();
    const int year = YearOf(c.first);
    EXPECT_EQ(KyurekiDateOf(c.first), (KyurekiDate {year, c.month, true, 1}));
    const std::optional<KyurekiDate> last = KyurekiDateOf(c.last);
    ASSERT_TRUE(last);
    EXPECT_EQ(
        KyurekiText(*last), KyurekiText({year, c.month, true, DaysBetween(c.first, c.last) + 1}));
    const std::optional<KyurekiDate> before = KyurekiDateOf(AddDays(c.first, -1));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->month, c.month);
    EXPECT_FALSE(before->leap);
    EXPECT_EQ(KyurekiDateOf(AddDays(c.last, 1)), (KyurekiDate {year, c.month + 1, false, 1}));
    // A leap month's days count as its month's.
    EXPECT_EQ(RokuyoOf(c.first), RokuyoOf(KyurekiDate {year, c.month, false, 1}));
}

// The almanacs' leap months: 2020 閏4月, 2023 閏2月, 2025 閏6月; 2012 閏3月
// and 2017 閏5月, where China's calendar at UTC+8 has its leap month a month later
// (闰四月, 闰六月): a solar term falls just after midnight in Japan.
INSTANTIATE_TEST_SUITE_P(Years, LeapMonthTest,
    testing::Values(LeapCase {4, MakeDate(2020, 5, 23), MakeDate(2020, 6, 20)},
        LeapCase {2, MakeDate(2023, 3, 22), MakeDate(2023, 4, 19)},
        LeapCase {6, MakeDate(2025, 7, 25), MakeDate(2025, 8, 22)},
        LeapCase {3, MakeDate(2012, 4, 21), MakeDate(2012, 5, 20)},
        LeapCase {5, MakeDate(2017, 6, 24), MakeDate(2017, 7, 22)}));

TEST(RokuyoTest, LeapMonthsComeOnlyInTheirYears)
{
    // 2020, 2023 and 2025 have one leap month each, 2021, 2022 and 2024 none.
    for (const auto& [year, leapMonths] : std::vector<std::pair<int, int>> {
             {2020, 1}, {2021, 0}, {2022, 0}, {2023, 1}, {2024, 0}, {2025, 1}}) {
        int count = 0;
        for (Ymd d = MakeDate(year, 1, 1); YearOf(d) == year; d = AddDays(d, 1)) {
            const std::optional<KyurekiDate> k = KyurekiDateOf(d);
            ASSERT_TRUE(k) << FormatDate(d);
            count += k->leap && k->day == 1;
        }
        EXPECT_EQ(count, leapMonths) << year;
    }
}

TEST(RokuyoTest, ReckonsNewMoonsAtUtcPlusNine)
{
    // The new moon of 1997-02-07 came at 15:06 UTC, 00:06 on the 8th in Japan
    // and Korea: their 旧正月 was 8 February, China's 7 February.
    EXPECT_EQ(KyurekiDateOf(1997, 2, 8), (KyurekiDate {1997, 1, false, 1}));
    EXPECT_EQ(KyurekiDateOf(1997, 2, 7)->month, 12);
    EXPECT_EQ(RokuyoName(1997, 2, 8), "先勝");
}

TEST(RokuyoTest, ShowsThe2033LeapMonthAsThe11th)
{
    // In 2033 the old rules (冬至 in 11月, 春分 in 2月, 夏至 in 5月, 秋分 in
    // 8月, a month without a 中気 is a leap month) cannot all hold. ICU puts
    // the leap month after 11月, as the 日本カレンダー暦文化振興協会
    // recommends; others proposed 閏7月 of 2033 or 閏1月 of 2034.
    EXPECT_EQ(KyurekiDateOf(2033, 8, 25), (KyurekiDate {2033, 8, false, 1}));
    EXPECT_EQ(KyurekiDateOf(2033, 9, 23), (KyurekiDate {2033, 9, false, 1}));
    EXPECT_EQ(KyurekiDateOf(2033, 11, 22), (KyurekiDate {2033, 11, false, 1}));
    EXPECT_EQ(KyurekiDateOf(2033, 12, 22), (KyurekiDate {2033, 11, true, 1}));
    EXPECT_EQ(KyurekiDateOf(2034, 1, 20), (KyurekiDate {2033, 12, false, 1}));
    EXPECT_EQ(KyurekiDateOf(2034, 2, 19), (KyurekiDate {2034, 1, false, 1}));
    EXPECT_EQ(RokuyoName(2033, 12, 22), "大安");
    EXPECT_EQ(RokuyoName(2034, 1, 20), "赤口");
}

TEST(RokuyoTest, ShowsNothingOutsideTheAlmanacYears)
{
    struct Case
    {
        int year, month, day;
        bool shown;
    };
    for (const Case& c :
        {Case {1911, 12, 31, false}, Case {1912, 1, 1, true}, Case {2100, 12, 31, true},
            Case {2101, 1, 1, false}, Case {1, 1, 1, false}, Case {9999, 12, 31, false}}) {
        EXPECT_EQ(!RokuyoName(c.year, c.month, c.day).empty(), c.shown)
            << c.year << "/" << c.month << "/" << c.day;
        EXPECT_EQ(KyurekiDateOf(c.year, c.month, c.day).has_value(), c.shown)
            << c.year << "/" << c.month << "/" << c.day;
    }
}

TEST(RokuyoTest, ShowsNothingForDatesThatDoNotExist)
{
    EXPECT_EQ(RokuyoName(2025, 2, 29), "");
    EXPECT_EQ(RokuyoName(2025, 13, 1), "");
    EXPECT_EQ(RokuyoName(2025, 0, 1), "");
    EXPECT_EQ(RokuyoName(2025, 4, 31), "");
    EXPECT_EQ(RokuyoName(2025, 1, 0), "");
    EXPECT_NE(RokuyoName(2024, 2, 29), "");
}

TEST(RokuyoTest, EveryDayOfTheRangeFollowsTheDayBefore)
{
    // Across every year boundary the lookup is cut at: each day is the next
    // day of the same month, or day 1 of the following one after a 29th or
    // 30th; a leap month repeats the month before it; the year turns at 1月.
    const Ymd first = MakeDate(kFirstRokuyoYear, 1, 1);
    const Ymd last = MakeDate(kLastRokuyoYear, 12, 31);
    std::optional<KyurekiDate> before = KyurekiDateOf(first);
    ASSERT_TRUE(before);
    int months = 0;
    for (Ymd d = AddDays(first, 1); sys_days {d} <= sys_days {last}; d = AddDays(d, 1)) {
        const std::optional<KyurekiDate> k = KyurekiDateOf(d);
        ASSERT_TRUE(k) << FormatDate(d);
        if (k->day != 1) {
            ASSERT_EQ(
                *k, (KyurekiDate {before->year, before->month, before->leap, before->day + 1}))
                << FormatDate(d);
        } else {
            ++months;
            ASSERT_TRUE(before->day == 29 || before->day == 30) << FormatDate(d);
            if (k->leap) {
                ASSERT_FALSE(before->leap) << FormatDate(d);
                ASSERT_EQ(k->month, before->month) << FormatDate(d);
                ASSERT_EQ(k->year, before->year) << FormatDate(d);
            } else if (before->month == 12) {
                ASSERT_EQ(*k, (KyurekiDate {before->year + 1, 1, false, 1})) << FormatDate(d);
            } else {
                ASSERT_EQ(*k, (KyurekiDate {before->year, before->month + 1, false, 1}))
                    << FormatDate(d);
            }
        }
        before = k;
    }
    // 189 years of 365.2422 days over a mean lunar month of 29.5306 days.
    EXPECT_NEAR(months, 189 * 365.2422 / 29.5306, 1.0);
}

TEST(RokuyoTest, GivesTheSameFromSeveralThreads)
{
    // The month sheet and the calendar files are made on worker threads.
    const Ymd start = MakeDate(2041, 1, 1);
    constexpr int kDays = 800;
    std::array<std::vector<std::string>, 4> seen;
    std::vector<std::thread> threads;
    for (std::vector<std::string>& names : seen) {
        threads.emplace_back([&names, start] {
            for (int i = 0; i < kDays; ++i) {
                const Ymd d = AddDays(start, i);
                names.push_back(RokuyoName(YearOf(d), MonthOf(d), DayOf(d)));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<std::string>& names : seen) {
        ASSERT_EQ(names.size(), std::size_t(kDays));
        for (int i = 0; i < kDays; ++i) {
            const Ymd d = AddDays(start, i);
            EXPECT_EQ(names[std::size_t(i)], RokuyoName(YearOf(d), MonthOf(d), DayOf(d)))
                << FormatDate(d);
            EXPECT_FALSE(names[std::size_t(i)].empty()) << FormatDate(d);
        }
    }
}

TEST(RokuyoTest, GivesARunOfDaysAsOneByOne)
{
    // Six weeks over a year's end, and a run that starts before the first year.
    for (const Ymd first : {MakeDate(2025, 11, 30), MakeDate(1911, 12, 25)}) {
        std::array<std::optional<KyurekiDate>, 42> run;
        KyurekiDatesFrom(first, run);
        for (int i = 0; i < 42; ++i) {
            const Ymd d = AddDays(first, i);
            EXPECT_EQ(run[std::size_t(i)], KyurekiDateOf(d)) << FormatDate(d);
        }
    }
    std::array<std::optional<KyurekiDate>, 42> run;
    KyurekiDatesFrom(MakeDate(1911, 12, 25), run);
    EXPECT_FALSE(run[6]);
    EXPECT_TRUE(run[7]);
}

TEST(RokuyoTest, WritesTheKyurekiDate)
{
    EXPECT_EQ(KyurekiText({2025, 6, true, 1}), "旧暦 2025年閏6月1日");
    EXPECT_EQ(KyurekiText({2026, 1, false, 1}), "旧暦 2026年1月1日");
    EXPECT_EQ(Describe(KyurekiDateOf(2026, 12, 18)), "旧暦 2026年11月10日");
}

} // namespace
} // namespace memoran
