#pragma once

#include "core/dates.h"

#include <string>

namespace memoran {

// The first year the Japanese era is given for: the Gregorian calendar was
// adopted on 明治6年1月1日, and the era years before it ran on another calendar.
inline constexpr int kFirstEraYear = 1873;

// The era name and its year for a date, "令和8年", the first year of an era
// as "元年" ("令和元年"), as ICU's Japanese calendar gives them. Empty before
// kFirstEraYear.
std::string JapaneseEraYear(Ymd date);

// The era of a shown month: that of its first day, or, when an era begins
// within the month, both joined ("昭和64年・平成元年" for January 1989).
std::string JapaneseEraCaption(int year, int month);

} // namespace memoran
