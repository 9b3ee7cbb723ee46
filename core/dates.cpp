/*
 * Converts between date texts and calendar values and does the arithmetic on them. Parsing accepts
 * a text only if its shape fits to the last character and the date exists. Year and month steps
 * work on the calendar fields and clamp an impossible day to the month's end, while day steps and
 * differences go through sys_days, the serial day count, where every carry comes out by itself.
 */
#include "core/dates.h"

#include "core/text.h"

#include <array>

namespace memoran {

using namespace std::chrono;

namespace {

// Reads minDigits..maxDigits digits at `pos`; fails on fewer or more.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
    std::size_t maxDigits, int& value)
{
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && IsAsciiDigit(text[pos])) {
        // One digit too many fails at once instead of being left for the caller: "20245/1/1" stops
        // at the fifth digit. The limit also keeps `value` far from overflow.
        if (pos - start == maxDigits)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos - start >= minDigits;
}

void PutTwoDigits(char* out, unsigned value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

// Decimal digits of `value`, zero-padded to at least `width`; returns the end.
char* PutPadded(char* out, unsigned value, int width)
{
    // Ten digits hold the largest 32-bit value, 4294967295. They are collected lowest first and
    // then written out backwards.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

year_month FirstMonth(int year, int month)
{
    // Month 13 is January of the next year, month 0 December of the one before.
    return year_month {std::chrono::year {year}, January} + months {month - 1};
}

// Slot 0 is the empty name for numbers out of range, so 1 = Sunday indexes directly.
const std::array<std::string, 8> kWeekdayShort = {"", "日", "月", "火", "水", "木", "金", "土"};
const std::array<std::string, 8> kWeekdayFull
    = {"", "日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};

} // namespace

std::optional<Ymd> ParseDate(std::string_view text)
{
    text = TrimSpaces(text);
    std::size_t pos = 0;
    int y = 0, m = 0, d = 0;
    // The length test must come before text[pos++], which both checks the slash and steps over it.
    if (!ReadNumber(text, pos, 4, 4, y) || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, m) || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, d) || pos != text.size())
        return std::nullopt;
    // Year 0 is no year anyone writes; chrono would accept it.
    if (y == 0)
        return std::nullopt;
    Ymd date {
        std::chrono::year {y}, std::chrono::month {unsigned(m)}, std::chrono::day {unsigned(d)}};
    // Rejects what the digit counts let through, such as month 13 or 2023/02/29.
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
    // Without printf, which cost several times the rest of a generated entry;
    // the text is what "%04d/%02u/%02u" gives, for any year ("-001", "10000").
    const int year = int(date.year());
    const unsigned month = unsigned(date.month());
    const unsigned day = unsigned(date.day());
    // Room for the longest text: a sign and five year digits, two slashes, and three digits each
    // for a month and day up to 255, 14 characters in all.
    char buffer[16];
    char* out = buffer;
    if (year >= 0 && year <= 9999 && month <= 99 && day <= 99) {
        PutTwoDigits(out, unsigned(year) / 100);
        PutTwoDigits(out + 2, unsigned(year) % 100);
        out[4] = '/';
        PutTwoDigits(out + 5, month);
        out[7] = '/';
        PutTwoDigits(out + 8, day);
        return std::string(buffer, 10);
    }
    if (year < 0) {
        *out++ = '-';
        // Width 3, since the minus sign takes one of the four places: year -1 becomes "-001".
        out = PutPadded(out, unsigned(-year), 3);
    } else {
        out = PutPadded(out, unsigned(year), 4);
    }
    *out++ = '/';
    out = PutPadded(out, month, 2);
    *out++ = '/';
    out = PutPadded(out, day, 2);
    return std::string(buffer, out);
}

std::string NormalizeDateText(std::string_view text)
{
    if (auto date = ParseDate(text))
        return FormatDate(*date);
    return std::string(text);
}

// MakeDate(2023, 2, 29) is 2023/02/01 plus 28 days, 2023/03/01; day 0 gives the last day of the
// month before.
Ymd MakeDate(int year, int month, int day)
{
    // Counted from the first of the month, so any day (0, negative, 40) lands
    // on the serial day it names.
    return Ymd {sys_days {FirstMonth(year, month) / 1} + days {day - 1}};
}

// From a valid base only 29 February can fail here: 2024/02/29 plus 1 year is first 2025/02/29,
// then 2025/02/28.
Ymd AddYears(Ymd base, int years)
{
    Ymd result = base + std::chrono::years {years};
    if (!result.ok())
        result = result.year() / result.month() / last;
    return result;
}

Ymd AddMonths(Ymd base, int months)
{
    // The parameter hides the chrono type of the same name, so the type has to be written in full.
    Ymd result = base + std::chrono::months {months};
    if (!result.ok())
        result = result.year() / result.month() / last;
    return result;
}

Ymd AddDays(Ymd base, int days)
{
    return Ymd {sys_days {base} + std::chrono::days {days}};
}

int DaysBetween(Ymd from, Ymd to)
{
    return int((sys_days {to} - sys_days {from}).count());
}

int PackedDate(Ymd date)
{
    // 2024/03/05 becomes 20240305.
    return YearOf(date) * 10000 + MonthOf(date) * 100 + DayOf(date);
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

Ymd LastDayOfMonth(int year, int month)
{
    year_month ym = FirstMonth(year, month);
    return Ymd {ym / last};
}

int Weekday(Ymd date)
{
    // c_encoding counts from Sunday = 0, hence the added 1.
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
