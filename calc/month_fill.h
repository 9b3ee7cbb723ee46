#pragma once

#include "calc/calendar_layout.h"
#include "calc/rokuyo.h"
#include "core/dates.h"
#include "core/grid.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

inline constexpr Color kHolidayRed = Rgb(255, 0, 0);
inline constexpr Color kDayBlack = Rgb(0, 0, 0);
inline constexpr Color kAnniversaryBlue = Rgb(0, 0, 255);
inline constexpr float kDayNumberPoints = 13;
// 大安 stands out as the good day, 仏滅 as the one to avoid; the other four
// stay quiet beside the day's own texts.
inline constexpr Color kTaianRed = Rgb(204, 0, 0);
inline constexpr Color kButsumetsuViolet = Rgb(112, 48, 160);
inline constexpr Color kRokuyoGrey = Rgb(96, 96, 96);

// What one day cell of the calendar shows after a fill.
struct DayCellFill
{
    std::string date; // "yyyy/mm/dd"
    std::string dayText; // day of the month; empty for the neighbouring months' days
    std::string holiday; // holiday label; empty for ordinary days and neighbouring months
    bool red = false; // holidays and Sundays
    std::string line1; // first and second event line
    std::string line2;
    int icon = 0; // icon number of the anniversary on the first line
    std::optional<KyurekiDate> kyureki; // after AddKyurekiDates; none outside its years
};

struct MonthFill
{
    int year = 0;
    int month = 0;
    std::array<DayCellFill, 43> cells; // 1..42
    int todayCell = 0; // cell holding today, 0 when today is not among the 42
};

// The content of one month: day numbers, holiday colours and names, today's
// cell and up to two anniversaries per day from the anniversary table, with a
// "◇" for each further one. Nothing when year and month are no valid month.
std::optional<MonthFill> ComputeMonthFill(
    int year, int month, Ymd today, const Grid& anniversaries);

// Every occasion line ("name label") of each day cell 1..42, in table order.
using DayLines = std::array<std::vector<std::string>, 43>;

// The same fill, and in `allLines` every occasion of each day, not only the
// two the screen has room for: the printed month shows them all. The table
// is walked in its current order, hidden rows included.
std::optional<MonthFill> ComputeMonthFill(
    int year, int month, Ymd today, const Grid& anniversaries, DayLines* allLines);

struct OccasionTable;

// The fill from the occasion table, in its order (by date, one date's
// occasions in record order).
std::optional<MonthFill> ComputeMonthFill(
    int year, int month, Ymd today, const OccasionTable& occasions, DayLines* allLines = nullptr);

// The 旧暦 date of each of the 42 days, behind the 六曜 the cells show.
void AddKyurekiDates(MonthFill& fill);

Color RokuyoColor(Rokuyo rokuyo);

// The trailing marks of an event line, " ◇" for each further occasion of the
// day; empty when it has none.
std::string_view MoreEntriesMarks(std::string_view line);

// Writes the texts, colours and fonts of a fill into the calendar grid laid
// out beforehand; the overlays (labels, icons, frames) are the screen's.
void ApplyMonthFill(const MonthFill& fill, Grid& calendarGrid, const DayCellMap& map);

} // namespace memoran
