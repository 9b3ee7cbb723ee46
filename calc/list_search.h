#pragma once

#include <string>
#include <string_view>

namespace memoran {

// The number a text starts with: spaces, an optional sign, then digits; 0
// when no digit follows. Very long digit runs stop growing past any year.
int ReadLeadingInteger(std::string_view text);

// The year of a date text: the number its first 4 characters start with.
// A text without a leading number (the empty rows "再表示" adds, a date
// that did not parse) has no year and matches no year search.
bool RowYear(std::string_view dateText, int* year);

// A year search as the year box asks for it.
struct YearSearch
{
    std::string boxText; // normalised; written back into the box
    bool empty = false; // nothing to search: the box was blank
    bool range = false; // the text held "-"
    int first = 0; // single mode: the year; range mode: the start year
    int last = 0; // range mode: the end year
};

// Normalises the box text and reads it: one year, or a range "start-end"
// whose years are swapped when reversed and then clamped to
// firstYear..lastYear; a range's box text becomes "start-end" as numbers.
YearSearch ParseYearSearch(std::string_view boxText, int firstYear, int lastYear);

// "2020年で絞込検索中です。", "2015年～2022年で絞込検索中です。".
std::string YearSearchBanner(const YearSearch& search);

// The rows "再表示" gives at least.
inline constexpr int kMinimumListRows = 5;

// The list's sort direction, one for the whole screen.
enum class SortDirection { None, Ascending, Descending };

// Ascending after none or descending, descending after ascending.
SortDirection NextSortDirection(SortDirection direction);

inline constexpr char kAscendingMark[] = "▲";
inline constexpr char kDescendingMark[] = "▼";

} // namespace memoran
