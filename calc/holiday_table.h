#pragma once

#include <string>

namespace memoran {

// Year range the table covers; other years read as ordinary days.
constexpr int kHolidayFirstYear = 2011;
constexpr int kHolidayLastYear = 2035;

// The Sunday marker of a Sunday that is not a holiday.
inline constexpr const char* kSundayMarker = "◇";

// Fills the national holiday table of kHolidayFirstYear..kHolidayLastYear from
// the holiday rules. Idempotent: later calls leave the same content.
void BuildHolidayTable();

// The holiday name of a date, "◇" for a Sunday without a holiday, empty text
// for an ordinary day, a date outside the covered years or a date that does
// not exist. Builds the table first if nobody has yet.
std::string HolidayText(int year, int month, int day);

} // namespace memoran
