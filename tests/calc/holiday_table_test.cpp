/*
 * Compares HolidayText with a reference of Japanese holidays for 2011 to 2035, date by date.
 * kYearRows lists the dates that move and kFixedHolidays those that do not; ExpectedHolidays
 * merges both into one map per year. Other tests sweep the whole range through ForEachDate for
 * totals, for the ◇ mark on Sundays without a holiday and for unchanged content after the table is
 * rebuilt. Single dates cover moved holidays, years outside the range and dates that do not exist.
 */
#include "calc/holiday_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace memoran {
namespace {

using namespace std::chrono;

// Movable dates per year as month/day; empty for none. 2021 as moved by the
// Olympic Games law: 海の日 7/22, スポーツの日 7/23, 山の日 Sunday 8/8 with its
// substitute on 8/9.
struct YearRow
{
    int year;
    // This and the fields below are text for ParseDates: month/day, several separated by commas.
    const char* comingOfAge;
    const char* vernal;
    const char* marine;
    const char* mountain;
    const char* agedDay;
    const char* autumnal;
    const char* sports;
    // Days off in place of a holiday on a Sunday, taken on the next day that is not a holiday
    // itself: in 2015, 3 May is a Sunday and 4 and 5 May are holidays, so the substitute is 5/6.
    const char* substitutes;
    // A day that lies between two holidays: 2015 has 9/21 and 9/23, so 9/22 is one too.
    const char* citizens;
};

void PrintTo(const YearRow& c, std::ostream* os)
{
    *os << c.year;
}

// A further year needs more than a row here: lastYear in kFixedHolidays, the end of ForEachDate,
// the totals and the cases that expect 2036 to be empty all rest on 2035 as the last year.
const YearRow kYearRows[] = {
    {2011, "1/10", "3/21", "7/18", "", "9/19", "9/23", "10/10", "", ""},
    {2012, "1/9", "3/20", "7/16", "", "9/17", "9/22", "10/8", "1/2, 4/30, 12/24", ""},
    {2013, "1/14", "3/20", "7/15", "", "9/16", "9/23", "10/14", "5/6, 11/4", ""},
    {2014, "1/13", "3/21", "7/21", "", "9/15", "9/23", "10/13", "5/6, 11/24", ""},
    {2015, "1/12", "3/21", "7/20", "", "9/21", "9/23", "10/12", "5/6", "9/22"},
    {2016, "1/11", "3/20", "7/18", "8/11", "9/19", "9/22", "10/10", "3/21", ""},
    {2017, "1/9", "3/20", "7/17", "8/11", "9/18", "9/23", "10/9", "1/2", ""},
    {2018, "1/8", "3/21", "7/16", "8/11", "9/17", "9/23", "10/8", "2/12, 4/30, 9/24, 12/24", ""},
    {2019, "1/14", "3/21", "7/15", "8/11", "9/16", "9/23", "10/14", "5/6, 8/12, 11/4", "5/2"},
    {2020, "1/13", "3/20", "7/23", "8/10", "9/21", "9/22", "7/24", "2/24, 5/6", ""},
    {2021, "1/11", "3/20", "7/22", "8/8", "9/20", "9/23", "7/23", "8/9", ""},
    {2022, "1/10", "3/21", "7/18", "8/11", "9/19", "9/23", "10/10", "", ""},
    {2023, "1/9", "3/21", "7/17", "8/11", "9/18", "9/23", "10/9", "1/2", ""},
    {2024, "1/8", "3/20", "7/15", "8/11", "9/16", "9/22", "10/14", "2/12, 5/6, 8/12, 9/23, 11/4",
        ""},
    {2025, "1/13", "3/20", "7/21", "8/11", "9/15", "9/23", "10/13", "2/24, 5/6, 11/24", ""},
    {2026, "1/12", "3/20", "7/20", "8/11", "9/21", "9/23", "10/12", "5/6", "9/22"},
    {2027, "1/11", "3/21", "7/19", "8/11", "9/20", "9/23", "10/11", "3/22", ""},
    {2028, "1/10", "3/20", "7/17", "8/11", "9/18", "9/22", "10/9", "", ""},
    {2029, "1/8", "3/20", "7/16", "8/11", "9/17", "9/23", "10/8", "2/12, 4/30, 9/24", ""},
    {2030, "1/14", "3/20", "7/15", "8/11", "9/16", "9/23", "10/14", "5/6, 8/12, 11/4", ""},
    {2031, "1/13", "3/21", "7/21", "8/11", "9/15", "9/23", "10/13", "2/24, 5/6, 11/24", ""},
    {2032, "1/12", "3/20", "7/19", "8/11", "9/20", "9/22", "10/11", "", "9/21"},
    {2033, "1/10", "3/20", "7/18", "8/11", "9/19", "9/23", "10/10", "3/21", ""},
    {2034, "1/9", "3/20", "7/17", "8/11", "9/18", "9/23", "10/9", "1/2", ""},
    {2035, "1/8", "3/21", "7/16", "8/11", "9/17", "9/23", "10/8", "2/12, 4/30, 9/24", ""},
};

// 山の日 is left to the per-year rows, which hold it for every year.
struct FixedHoliday
{
    int month;
    int day;
    const char* name;
    // Both years are inclusive.
    int firstYear;
    int lastYear;
};

void PrintTo(const FixedHoliday& c, std::ostream* os)
{
    *os << c.month << "/" << c.day;
}

// 天皇誕生日 stands twice, on 12/23 up to 2018 and on 2/23 from 2020, so 2019 has none.
const FixedHoliday kFixedHolidays[] = {
    {1, 1, "元日", 2011, 2035},
    {2, 11, "建国記念日", 2011, 2035},
    {2, 23, "天皇誕生日", 2020, 2035},
    {4, 29, "昭和の日", 2011, 2035},
    {5, 3, "憲法記念日", 2011, 2035},
    {5, 4, "みどりの日", 2011, 2035},
    {5, 5, "こどもの日", 2011, 2035},
    {11, 3, "文化の日", 2011, 2035},
    {11, 23, "勤労感謝の日", 2011, 2035},
    {12, 23, "天皇誕生日", 2011, 2018},
};

using MonthDay = std::pair<int, int>;

// Turns "1/2, 4/30" into {1, 2} and {4, 30}. stoi skips the blank left after a comma, and empty
// text yields no dates because getline fails at once.
std::vector<MonthDay> ParseDates(const std::string& text)
{
    std::vector<MonthDay> dates;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto slash = item.find('/');
        dates.emplace_back(std::stoi(item.substr(0, slash)), std::stoi(item.substr(slash + 1)));
    }
    return dates;
}

std::map<MonthDay, std::string> ExpectedHolidays(const YearRow& row)
{
    std::map<MonthDay, std::string> expected;
    // Reports a date that is already in the map: two names for one day are a mistake in the
    // reference, and emplace alone would silently keep the first.
    auto put = [&](const char* dates, const std::string& name) {
        for (const MonthDay& md : ParseDates(dates)) {
            EXPECT_TRUE(expected.emplace(md, name).second)
                << row.year << "/" << md.first << "/" << md.second << " twice in the reference";
        }
    };
    // Fixed dates go in before the movable ones, so that a clash between the two reaches the check
    // in put.
    for (const FixedHoliday& fixed : kFixedHolidays) {
        if (row.year >= fixed.firstYear && row.year <= fixed.lastYear)
            expected.emplace(MonthDay {fixed.month, fixed.day}, fixed.name);
    }
    put(row.comingOfAge, "成人の日");
    put(row.vernal, "春分の日");
    put(row.marine, "海の日");
    put(row.mountain, "山の日");
    put(row.agedDay, "敬老の日");
    put(row.autumnal, "秋分の日");
    // The name changes with 2020, whichever date the day falls on.
    put(row.sports, row.year <= 2019 ? "体育の日" : "スポーツの日");
    put(row.substitutes, "振替休日");
    put(row.citizens, "国民の休日");
    // One-off days of 2019. They make neighbours as well: 5/2 lies between 5/1 and 5/3 and is
    // therefore the citizens entry of that row.
    if (row.year == 2019) {
        expected.emplace(MonthDay {4, 30}, "天皇陛下譲位");
        expected.emplace(MonthDay {5, 1}, "新天皇即位");
        expected.emplace(MonthDay {10, 22}, "即位の日");
    }
    return expected;
}

// Works the weekday out from the calendar, independently of the table under test.
bool IsSunday(int y, int m, int d)
{
    return weekday(sys_days(year(y) / month(unsigned(m)) / day(unsigned(d)))) == Sunday;
}

// Calls f with year, month, day and whether it is a Sunday, in date order over the 9131 days from
// 2011/1/1 to 2035/12/31. Stepping sys_days by one day takes care of month ends and leap years.
template<typename F> void ForEachDate(F f)
{
    for (sys_days date = sys_days(2011y / January / 1); date <= sys_days(2035y / December / 31);
         date += days(1)) {
        const year_month_day ymd(date);
        f(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            weekday(date) == Sunday);
    }
}

class HolidayYearTest : public testing::TestWithParam<YearRow>
{
};

// Every date of the year: the reference's holidays exactly, nothing else
// but the Sunday marker on the remaining Sundays.
TEST_P(HolidayYearTest, MatchesReferenceForEveryDate)
{
    const YearRow& row = GetParam();
    const auto expected = ExpectedHolidays(row);
    // Counts the reference dates met, so that a mistyped one the loops never reach, such as 2/30,
    // fails the comparison at the end.
    int found = 0;
    for (int m = 1; m <= 12; ++m) {
        // std::chrono::last is qualified because the variable last is already in scope within its
        // own initializer and would hide it.
        const int last
            = int(unsigned((year(row.year) / month(unsigned(m)) / std::chrono::last).day()));
        for (int d = 1; d <= last; ++d) {
            const std::string text = HolidayText(row.year, m, d);
            const auto it = expected.find({m, d});
            if (it != expected.end()) {
                EXPECT_EQ(text, it->second) << row.year << "/" << m << "/" << d;
                ++found;
            } else {
                EXPECT_EQ(text, IsSunday(row.year, m, d) ? "◇" : "")
                    << row.year << "/" << m << "/" << d;
            }
        }
    }
    EXPECT_EQ(found, int(expected.size()));
}

// The tests are named Y2011 and so on; GoogleTest needs these names unique, so a year may have
// only one row.
INSTANTIATE_TEST_SUITE_P(Years, HolidayYearTest, testing::ValuesIn(kYearRows),
    [](const auto& info) { return "Y" + std::to_string(info.param.year); });

class FixedHolidayTest : public testing::TestWithParam<FixedHoliday>
{
};

TEST_P(FixedHolidayTest, HeldInItsYearsOnly)
{
    const FixedHoliday& fixed = GetParam();
    for (int y = 2011; y <= 2035; ++y) {
        const bool held = y >= fixed.firstYear && y <= fixed.lastYear;
        // Compares two truth values, so a name missing in a year that holds it and a name present
        // in any other year both fail: 12/23 in 2019 must not say 天皇誕生日.
        EXPECT_EQ(HolidayText(y, fixed.month, fixed.day) == fixed.name, held)
            << y << "/" << fixed.month << "/" << fixed.day;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, FixedHolidayTest, testing::ValuesIn(kFixedHolidays), [](const auto& info) {
        return "M" + std::to_string(info.param.month) + "D" + std::to_string(info.param.day);
    });

TEST(HolidayTable, Totals)
{
    int holidays = 0;
    int markers = 0;
    ForEachDate([&](int y, int m, int d, bool) {
        const std::string text = HolidayText(y, m, d);
        if (text == "◇")
            ++markers;
        else if (!text.empty())
            ++holidays;
    });
    // 224 fixed days, 170 movable ones, 45 substitutes, 4 citizens' days and the 3 extra days of
    // 2019. The movable ones are six kinds over 25 years, 150, and 山の日 in the 20 years from 2016.
    EXPECT_EQ(holidays, 446);
    // The range has 1305 Sundays; 45 of them are holidays and show their name instead, which
    // leaves 1260.
    EXPECT_EQ(markers, 1260);
}

TEST(HolidayTable, SundaysAndOnlySundaysCarryMarkOrName)
{
    // All the names that may appear, so a misspelt one is caught on whatever date it stands.
    const std::set<std::string> names = {
        "元日",
        "成人の日",
        "建国記念日",
        "天皇誕生日",
        "春分の日",
        "昭和の日",
        "憲法記念日",
        "みどりの日",
        "こどもの日",
        "海の日",
        "山の日",
        "敬老の日",
        "秋分の日",
        "体育の日",
        "スポーツの日",
        "文化の日",
        "勤労感謝の日",
        "国民の休日",
        "振替休日",
        "天皇陛下譲位",
        "新天皇即位",
        "即位の日",
    };
    // A Sunday is never empty, and a weekday never carries ◇.
    ForEachDate([&](int y, int m, int d, bool sunday) {
        const std::string text = HolidayText(y, m, d);
        if (sunday)
            EXPECT_TRUE(text == "◇" || names.count(text)) << y << "/" << m << "/" << d;
        else
            EXPECT_TRUE(text.empty() || names.count(text)) << y << "/" << m << "/" << d;
    });
}

struct DateCase
{
    int year;
    int month;
    int day;
    const char* text;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.year << "/" << c.month << "/" << c.day;
}

class HolidayDateTest : public testing::TestWithParam<DateCase>
{
};

TEST_P(HolidayDateTest, Text)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(HolidayText(c.year, c.month, c.day), c.text)
        << c.year << "/" << c.month << "/" << c.day;
}

// Dates beside a special rule. 2019/12/23 lies between the two dates of 天皇誕生日, and 2020/10/12,
// 2021/7/19 and 2021/10/11 are the Mondays that スポーツの日 and 海の日 would normally take; having been
// moved away from, they must be empty.
INSTANTIATE_TEST_SUITE_P(Edges, HolidayDateTest,
    testing::Values(DateCase {2012, 1, 1, "元日"}, DateCase {2012, 1, 2, "振替休日"},
        DateCase {2014, 5, 4, "みどりの日"}, DateCase {2014, 5, 5, "こどもの日"},
        DateCase {2014, 5, 6, "振替休日"}, DateCase {2019, 4, 30, "天皇陛下譲位"},
        DateCase {2019, 5, 1, "新天皇即位"}, DateCase {2019, 5, 2, "国民の休日"},
        DateCase {2019, 10, 22, "即位の日"}, DateCase {2019, 12, 23, ""},
        DateCase {2020, 2, 23, "天皇誕生日"}, DateCase {2020, 2, 24, "振替休日"},
        DateCase {2020, 7, 23, "海の日"}, DateCase {2020, 7, 24, "スポーツの日"},
        DateCase {2020, 8, 10, "山の日"}, DateCase {2020, 8, 11, ""}, DateCase {2020, 10, 12, ""},
        DateCase {2021, 7, 19, ""}, DateCase {2021, 7, 22, "海の日"},
        DateCase {2021, 7, 23, "スポーツの日"}, DateCase {2021, 8, 8, "山の日"},
        DateCase {2021, 8, 9, "振替休日"}, DateCase {2021, 8, 11, ""}, DateCase {2021, 10, 11, ""},
        DateCase {2024, 9, 22, "秋分の日"}, DateCase {2024, 9, 23, "振替休日"},
        DateCase {2011, 1, 2, "◇"}, DateCase {2035, 12, 30, "◇"}, DateCase {2035, 12, 29, ""}));

// Outside 2011 to 2035 even the Sundays 2010/1/3 and 2036/1/6 get no mark. A date that does not
// exist, such as 2016/2/30, gives empty text instead of carrying over into the next month.
INSTANTIATE_TEST_SUITE_P(Empty, HolidayDateTest,
    testing::Values(DateCase {2010, 1, 1, ""}, DateCase {2010, 1, 3, ""},
        DateCase {2010, 12, 23, ""}, DateCase {2036, 1, 1, ""}, DateCase {2036, 1, 6, ""},
        DateCase {2016, 2, 30, ""}, DateCase {2015, 2, 29, ""}, DateCase {2020, 4, 31, ""},
        DateCase {2020, 9, 31, ""}, DateCase {2020, 0, 1, ""}, DateCase {2020, 13, 1, ""},
        DateCase {2020, 1, 0, ""}, DateCase {2020, 1, 32, ""}, DateCase {1, 1, 1, ""}));

TEST(HolidayTable, BuildingAgainKeepsContent)
{
    // A snapshot in ForEachDate order; the second sweep visits the dates in the same order, so
    // before[i++] meets its own date.
    std::vector<std::string> before;
    ForEachDate([&](int y, int m, int d, bool) { before.push_back(HolidayText(y, m, d)); });
    BuildHolidayTable();
    BuildHolidayTable();
    std::size_t i = 0;
    ForEachDate([&](int y, int m, int d, bool) { EXPECT_EQ(HolidayText(y, m, d), before[i++]); });
}

} // namespace
} // namespace memoran
