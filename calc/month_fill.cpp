/*
 * Works out the 42 day cells of a month as plain data and writes them to a grid in a separate
 * step. Each ComputeMonthFill overload ends in the one taking an OccasionTable, which lays out the
 * days and then drops the month's occasions into them. AddKyurekiDates can complete such a fill,
 * taking its start from the first cell's date, and ApplyMonthFill writes the result. Cells count
 * from 1, so element 0 stays unused and 0 can mean no cell.
 */
#include "calc/month_fill.h"

#include "calc/occasion_table.h"

#include "calc/holiday_table.h"
#include "calc/table_columns.h"
#include "core/text.h"

#include <array>
#include <string_view>

namespace memoran {

namespace {

// Marks each occasion of a day beyond the two lines it shows.
constexpr std::string_view kMoreEntriesMark = " ◇";

} // namespace

std::optional<MonthFill> ComputeMonthFill(int year, int month, Ymd today, const Grid& anniversaries)
{
    return ComputeMonthFill(year, month, today, anniversaries, nullptr);
}

std::optional<MonthFill> ComputeMonthFill(
    int year, int month, Ymd today, const Grid& anniversaries, DayLines* allLines)
{
    // Left unsorted, so the walk below visits the occasions in grid row order, which decides who
    // gets the first line and the icon.
    OccasionTable occasions;
    OccasionsFromTable(anniversaries, &occasions);
    return ComputeMonthFill(year, month, today, occasions, allLines);
}

std::optional<MonthFill> ComputeMonthFill(
    int year, int month, Ymd today, const OccasionTable& occasions, DayLines* allLines)
{
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        return std::nullopt;
    MonthFill fill;
    fill.year = year;
    fill.month = month;
    const Ymd first = MakeDate(year, month, 1);
    // Steps back to the weekday numbered 1: a month starting on weekday 4 has its first cell three
    // days earlier and its 1st in cell 4.
    const Ymd start = AddDays(first, -(Weekday(first) - 1));

    for (int n = 1; n <= 42; ++n) {
        const Ymd day = AddDays(start, n - 1);
        DayCellFill& cell = fill.cells[n];
        cell.date = FormatDate(day);
        const int dayYear = YearOf(day);
        std::string holiday;
        // Tests the day's own year, since cells before January or after December lie in another
        // year than the one asked for.
        if (dayYear >= kHolidayFirstYear && dayYear <= kHolidayLastYear)
            holiday = std::string(TrimSpaces(HolidayText(dayYear, MonthOf(day), DayOf(day))));
        // Set before the month test, so neighbouring days can be red too, though they get no text.
        cell.red = !holiday.empty();
        const bool inMonth = YearOf(day) == year && MonthOf(day) == month;
        if (inMonth) {
            cell.dayText = std::to_string(DayOf(day));
            if (holiday != kSundayMarker)
                cell.holiday = holiday;
        }
        if (day == today)
            fill.todayCell = n;
    }

    const int firstCell = Weekday(first);
    const std::int32_t low = year * 10000 + month * 100 + 1;
    const std::int32_t high = low + DayOf(LastDayOfMonth(year, month)) - 1;
    occasions.ForEachInDates(low, high, [&](int row) {
        const Occasion& o = occasions.rows[std::size_t(row)];
        // Days of the month stand in cells firstCell .. firstCell + days - 1.
        const int cellIndex = firstCell + o.date % 100 - 1;
        // firstCell is at most 7 and the day at most 31, so the index ends at 37, inside the
        // array.
        DayCellFill& cell = fill.cells[std::size_t(cellIndex)];
        std::string text;
        text.reserve(occasions.Name(o).size() + 1 + occasions.Label(o).size());
        text += occasions.Name(o);
        text += ' ';
        text += occasions.Label(o);
        // Copied before the text is moved into a line below; the lists are appended to, not
        // cleared here.
        if (allLines != nullptr)
            (*allLines)[std::size_t(cellIndex)].push_back(text);
        // The text holds at least the space between name and label, so an empty line1 means no
        // occasion came yet.
        if (cell.line1.empty()) {
            cell.line1 = std::move(text);
            cell.icon = o.icon;
        } else if (cell.line2.empty()) {
            cell.line2 = std::move(text);
        } else {
            cell.line2 += kMoreEntriesMark;
        }
    });
    return fill;
}

void AddKyurekiDates(MonthFill& fill)
{
    const std::optional<Ymd> first = ParseDate(fill.cells[1].date);
    if (!first)
        return;
    std::array<std::optional<KyurekiDate>, kDayCells> dates;
    KyurekiDatesFrom(*first, dates);
    for (int n = 1; n <= kDayCells; ++n)
        fill.cells[std::size_t(n)].kyureki = dates[std::size_t(n - 1)];
}

Color RokuyoColor(Rokuyo rokuyo)
{
    switch (rokuyo) {
    case Rokuyo::Taian:
        return kTaianRed;
    case Rokuyo::Butsumetsu:
        return kButsumetsuViolet;
    default:
        return kRokuyoGrey;
    }
}

std::string_view MoreEntriesMarks(std::string_view line)
{
    std::size_t start = line.size();
    // The size test comes first because the unsigned subtraction would wrap on a short line. "A B
    // ◇ ◇" gives " ◇ ◇".
    while (start >= kMoreEntriesMark.size()
        && line.substr(start - kMoreEntriesMark.size(), kMoreEntriesMark.size())
            == kMoreEntriesMark)
        start -= kMoreEntriesMark.size();
    return line.substr(start);
}

void ApplyMonthFill(const MonthFill& fill, Grid& grid, const DayCellMap& map)
{
    grid.BeginUpdate();
    for (int n = 1; n <= 42; ++n) {
        const DayCellFill& cell = fill.cells[n];
        const CellPos pos = map[n];
        grid.SetForeColor(pos.row, pos.col, pos.row, pos.col, cell.red ? kHolidayRed : kDayBlack);
        grid.SetBold(pos.row, pos.col, pos.row, pos.col, cell.red);
        grid.SetFontSize(pos.row, pos.col, pos.row, pos.col, kDayNumberPoints);
        grid.SetText(pos.row, pos.col, cell.dayText);
        grid.SetText(pos.row + 1, pos.col, cell.line1);
        grid.SetText(pos.row + 2, pos.col, cell.line2);
        // Empty lines show nothing, so both lines are simply always blue.
        grid.SetForeColor(pos.row + 1, pos.col, pos.row + 2, pos.col, kAnniversaryBlue);
    }
    if (fill.todayCell > 0)
        grid.SetCurrentCell(map[fill.todayCell].row, map[fill.todayCell].col);
    grid.SetVisible(true);
    grid.EndUpdate();
}

} // namespace memoran
