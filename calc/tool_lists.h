#pragma once

#include "calc/calculation_tables.h"
#include "core/grid.h"

#include <string>
#include <vector>

namespace memoran {

// The tools screen's two read-only lists, filled into the list area's grid.

inline constexpr int kLogicListRows = 69;
inline constexpr int kLogicListCols = 3;
// The three section headers: birthdays, weddings, memorial services.
inline constexpr int kLogicSectionRows[] = {0, 22, 53};

// The calculation-logic list: the strings 1..68 of the logic list on rows
// 0..67 (the kind is not shown), an empty last row; the first row fixed.
void FillLogicList(const CalculationTables& tables, Grid* grid);

// The signs of a year: "庚・子" and "かのえ・ね" for 2020.
struct SexagenarySign
{
    std::string signs;
    std::string readings;
};
SexagenarySign SexagenaryOf(int year, const CalculationTables& tables);

// One registration as the master file holds it, fields trimmed.
struct Registration
{
    std::string category;
    std::string name;
    std::string date;
};

inline constexpr char kBirthdayCategory[] = "誕生日";

// The birthday sexagenary list: a header row, then one row per registration
// of the category "誕生日" in date order. A birthday whose date does not
// read as a date keeps its text and gets no signs.
void FillSexagenaryList(
    const std::vector<Registration>& registrations, const CalculationTables& tables, Grid* grid);

} // namespace memoran
