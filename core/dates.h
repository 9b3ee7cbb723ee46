#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace memoran {

// Dates travel as "yyyy/mm/dd" texts everywhere; these are the only rules
// that turn them into calendar values and back.
using Ymd = std::chrono::year_month_day;

// The display format of a table column that holds such dates.
inline constexpr char kDateFormat[] = "yyyy/mm/dd";

// "yyyy/mm/dd" or "yyyy/m/d" (four-digit year, one- or two-digit month and
// day, surrounding spaces allowed) naming a real calendar date.
std::optional<Ymd> ParseDate(std::string_view text);
bool IsValidDate(std::string_view text);

// Already in the zero-padded "yyyy/mm/dd" shape (digits and slashes only;
// says nothing about the date existing). Lets hot loops skip the reformat.
// Inline: the month fill asks it for every row of the anniversary table.
inline bool IsPaddedDateText(std::string_view text)
{
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// "yyyy/mm/dd", year zero-padded to four digits.
std::string FormatDate(Ymd date);
// The text reformatted as "yyyy/mm/dd" when it is a valid date, else unchanged.
std::string NormalizeDateText(std::string_view text);

// Date(Y, M, D): a day beyond the month's end carries into the next month
// (Date(2023, 2, 29) is 2023/03/01); a month beyond 12 carries into the next year.
Ymd MakeDate(int year, int month, int day);
// Same month and day `years` later, 29 February clamped to 28 February.
Ymd AddYears(Ymd base, int years);
// Calendar months later, the day clamped to the month's end (2015/01/31 + 1 = 2015/02/28).
Ymd AddMonths(Ymd base, int months);
Ymd AddDays(Ymd base, int days);
// Days from `from` to `to` (negative when `to` is earlier).
int DaysBetween(Ymd from, Ymd to);

int YearOf(Ymd date);
int MonthOf(Ymd date);
int DayOf(Ymd date);
Ymd LastDayOfMonth(int year, int month);
// The date as the integer yyyymmdd, which orders as the dates do.
int PackedDate(Ymd date);

// 1 = Sunday .. 7 = Saturday.
int Weekday(Ymd date);
// Japanese weekday names, from a table (never from the system locale).
const std::string& WeekdayShort(int weekday); // "日".."土"
const std::string& WeekdayFull(int weekday); // "日曜日".."土曜日"

} // namespace memoran
