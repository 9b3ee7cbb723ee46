#pragma once

#include "core/grid.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Hides every shown data row whose year does not match; hidden rows are not
// looked at. Returns the data rows left shown.
int NarrowByYear(Grid* table, const YearSearch& search);

// Normalised forms of the list's texts, kept between searches. ASCII texts
// only need upper case and are done in a reused buffer; the others (names,
// labels: a family has few distinct ones) go through ICU once each.
class NormalizedTexts
{
public:
    // The normalised text; the view lasts until the next call.
    std::string_view Get(std::string_view text);
    std::size_t Size() const { return m_memo.size(); }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>()(text);
        }
    };
    // The texts a table shows mostly come from its pool, where one text has
    // one address: a small cache by address, checked against the text itself,
    // spares hashing the same name on every row.
    struct Recent
    {
        const char* data = nullptr;
        std::size_t size = 0;
        const std::string* source = nullptr; // the memo's key
        const std::string* normalized = nullptr;
    };
    static constexpr std::size_t kRecentSlots = 1024;

    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> m_memo;
    std::vector<Recent> m_recent = std::vector<Recent>(kRecentSlots);
    std::string m_buffer;
};

// Hides every shown data row none of whose date, name, label and
// elapsed-years texts contains the keyword, both sides normalised. An empty
// keyword hides nothing. Returns the data rows left shown.
int NarrowByKeyword(Grid* table, std::string_view keyword, NormalizedTexts* texts);

// The rows "再表示" gives at least.
inline constexpr int kMinimumListRows = 5;

// Shows every row; a table of fewer than kMinimumListRows data rows gets
// empty rows up to that many.
void ShowAllRows(Grid* table);

// The list's sort direction, one for the whole screen.
enum class SortDirection { None, Ascending, Descending };

// Ascending after none or descending, descending after ascending.
SortDirection NextSortDirection(SortDirection direction);

inline constexpr char kAscendingMark[] = "▲";
inline constexpr char kDescendingMark[] = "▼";

// A header click on `col`: turns the direction, makes `col` the current
// column (on the first data row if the current row was a header), sorts every data row by it
// (hidden ones keep their flag), puts the arrow into the top-left cell and, on a table of more than
// 10 rows, asks for the first row at the top.
void SortByHeader(Grid* table, int col, SortDirection* direction);

} // namespace memoran
