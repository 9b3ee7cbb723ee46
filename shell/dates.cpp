/*
 * Parses, formats and calculates calendar dates on top of std::chrono. Text passes through
 * ParseDate, which validation and normalizing share, so both accept the same forms. Day arithmetic
 * goes through serial days, while month and year steps work on the calendar fields and fall back
 * to the month's end.
 */
#include "shell/dates.h"

#include <array>
#include <cstdio>

namespace memoran {

using namespace std::chrono;

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads minDigits..maxDigits digits at `pos`; fails on fewer or more.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
    std::size_t maxDigits, int& value)
{
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // Checked before the digit is consumed, so a fifth year digit, as in "20245/1/1", fails
        // instead of being left over.
        if (pos - start == maxDigits)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos - start >= minDigits;
}

// Strips only the ASCII space; a tab or full-width space stays and makes ParseDate fail.
std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

year_month FirstMonth(int year, int month)
{
    // Month 13 is January of the next year, month 0 December of the one before.
    return year_month {std::chrono::year {year}, January} + months {month - 1};
}

// Indexed by Weekday's 1 (Sunday) to 7 (Saturday); slot 0 is the empty answer for any other
// number.
const std::array<std::string, 8> kWeekdayShort = {"", "日", "月", "火", "水", "木", "金", "土"};
const std::array<std::string, 8> kWeekdayFull
    = {"", "日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};

} // namespace

std::optional<Ymd> ParseDate(std::string_view text)
{
    text = TrimSpaces(text);
    std::size_t pos = 0;
    int y = 0, m = 0, d = 0;
    if (!ReadNumber(text, pos, 4, 4, y) || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    // The bounds test must precede `text[pos++]`, which also steps over the slash.
    if (!ReadNumber(text, pos, 1, 2, m) || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, d) || pos != text.size())
        return std::nullopt;
    // Year 0 is no year anyone writes; chrono would accept it.
    if (y == 0)
        return std::nullopt;
    Ymd date {
        std::chrono::year {y}, std::chrono::month {unsigned(m)}, std::chrono::day {unsigned(d)}};
    // Catches what digit counts cannot, such as month 13 or 2023/02/29.
    if (!date.ok())
        return std::nullopt;
    return date;
}

bool IsValidDate(std::string_view text)
{
    return ParseDate(text).has_value();
}

std::string FormatDate(Ymd date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d/%02u/%02u", int(date.year()), unsigned(date.month()),
        unsigned(date.day()));
    return buffer;
}

// Text that does not parse comes back unchanged, outer spaces included.
std::string NormalizeDateText(std::string_view text)
{
    if (auto date = ParseDate(text))
        return FormatDate(*date);
    return std::string(text);
}

Ymd MakeDate(int year, int month, int day)
{
    // Counted from the first of the month, so any day (0, negative, 40) lands
    // on the serial day it names.
    return Ymd {sys_days {FirstMonth(year, month) / 1} + days {day - 1}};
}

// 2024/02/29 plus one year gives the nonexistent 2025/02/29, which becomes 2025/02/28.
Ymd AddYears(Ymd base, int years)
{
    Ymd result = base + std::chrono::years {years};
    if (!result.ok())
        result = result.year() / result.month() / last;
    return result;
}

// 2024/01/31 plus one month becomes 2024/02/29. Going back a month then gives 2024/01/29, so steps
// do not always reverse.
Ymd AddMonths(Ymd base, int months)
{
    Ymd result = base + std::chrono::months {months};
    if (!result.ok())
        result = result.year() / result.month() / last;
    return result;
}

Ymd AddDays(Ymd base, int days)
{
    // The parameter hides chrono's `days`, so the type needs its full name.
    return Ymd {sys_days {base} + std::chrono::days {days}};
}

// Zero for equal dates, negative when `to` is earlier.
int DaysBetween(Ymd from, Ymd to)
{
    return int((sys_days {to} - sys_days {from}).count());
}

int YearOf(Ymd date)
{
    return int(date.year());
}

int MonthOf(Ymd date)
{
    return int(unsigned(date.month()));
}

int DayOf(Ymd date)
{
    return int(unsigned(date.day()));
}

// The month may overflow: (2023, 14) means February 2024 and gives the 29th.
Ymd LastDayOfMonth(int year, int month)
{
    year_month ym = FirstMonth(year, month);
    return Ymd {ym / last};
}

int Weekday(Ymd date)
{
    // c_encoding counts from Sunday as 0, so Monday 2024/01/01 gives 1 + 1 = 2.
    return int(weekday {sys_days {date}}.c_encoding()) + 1;
}

const std::string& WeekdayShort(int weekday)
{
    return kWeekdayShort[weekday >= 1 && weekday <= 7 ? weekday : 0];
}

const std::string& WeekdayFull(int weekday)
{
    return kWeekdayFull[weekday >= 1 && weekday <= 7 ? weekday : 0];
}

} // namespace memoran
