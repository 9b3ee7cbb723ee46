#pragma once

#include "calc/records.h"

#include <string>
#include <vector>

namespace memoran {

// One row of the calendar's month list.
struct MonthListRow
{
    std::string date; // "yyyy/mm/dd"
    std::string weekday; // 日 .. 土
    std::string name;
    std::string label;
    std::string elapsed; // the elapsed years as a plain number
};

// The database records dated in that month, oldest first; records of one day
// keep their order in the file. Records whose date does not parse are left out.
std::vector<MonthListRow> SelectMonthListRows(
    const std::vector<AnniversaryEntry>& entries, int year, int month);

} // namespace memoran
