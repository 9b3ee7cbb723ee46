/*
 * Picks one month's records and turns them into display rows, sorted by date.
 */
#include "calc/month_list.h"

#include "core/dates.h"
#include "core/grid.h"
#include "core/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace memoran {

namespace {

// "12.0" and " 12" read 12; a fraction keeps up to 15 significant digits.
std::string PlainNumber(std::string_view text)
{
    const double value = LeadingNumber(text);
    // Below 1e15 the cast is exact; a larger value, or a fraction such as 2.5, goes to the general
    // format.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return std::to_string((long long)value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

} // namespace

std::vector<MonthListRow> SelectMonthListRows(
    const std::vector<AnniversaryEntry>& entries, int year, int month)
{
    std::vector<MonthListRow> rows;
    for (const AnniversaryEntry& entry : entries) {
        const std::optional<Ymd> date = ParseDate(entry.date);
        if (!date || YearOf(*date) != year || MonthOf(*date) != month)
            continue;
        // The date is written anew in padded form, "2020/3/5" as "2020/03/05", because the sort
        // below compares the texts.
        rows.push_back({FormatDate(*date), WeekdayShort(Weekday(*date)), entry.name, entry.label,
            PlainNumber(entry.elapsedYears)});
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const MonthListRow& a, const MonthListRow& b) { return a.date < b.date; });
    return rows;
}

} // namespace memoran
