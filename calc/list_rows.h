#pragma once

#include "calc/list_search.h"
#include "calc/occasion_table.h"
#include "calc/table_columns.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// The rows of the list screen over the occasion table: which occasion stands
// at each place of the list, which places are hidden, the current cell and
// the sort mark. Columns are the anniversary table's (kDbCol*): the running
// number, date, name, label, elapsed years and icon number. Searches only
// hide places; a header sort moves the places' occasions with their flags,
// and the current cell keeps its place, as the table component's does.
class ListRows
{
public:
    // A place "再表示" added to a short list: every text empty.
    static constexpr std::int32_t kEmptyRow = -1;
    // The current cell's row while it stands on the header.
    static constexpr int kHeaderRow = -1;

    // Every occasion of `table` in its order (numbered 1..n in that order),
    // all shown; the current cell goes to the header, the sort mark away.
    // The table must outlive the rows or the next Reset.
    void Reset(const OccasionTable* table);
    const OccasionTable* Table() const { return m_table; }

    int Size() const { return int(m_order.size()); }
    // The occasion (its row in the table) at a place, or kEmptyRow.
    std::int32_t OccasionAt(int place) const { return m_order[std::size_t(place)]; }
    bool Hidden(int place) const { return m_hidden[std::size_t(place)] != 0; }
    // The places shown, ascending: what the view presents and the export writes.
    const std::vector<int>& Shown() const { return m_shown; }
    // The index of a place in Shown(), -1 when it is hidden or outside.
    int ShownIndexOf(int place) const;

    // A cell's text as the list shows it; `buffer` holds it when it is no
    // pooled text. Outside the list or the columns: empty.
    std::string_view Text(int place, int col, std::string& buffer) const;
    // The header row: the sort mark in column 0, then the column titles.
    std::string_view HeaderText(int col) const;

    int CurrentRow() const { return m_currentRow; }
    int CurrentCol() const { return m_currentCol; }
    // Ignored outside the list (kHeaderRow is inside).
    void SetCurrentCell(int place, int col);

    // Hides every shown place whose year does not match; returns the places left shown.
    int NarrowByYear(const YearSearch& search);
    // Hides every shown place none of whose date, name, label and elapsed
    // years contains the keyword, both normalised; an empty keyword hides
    // nothing. Each distinct text is looked at once. Returns the places left shown.
    int NarrowByKeyword(std::string_view keyword);
    // Shows every place.
    void UnhideAll();
    // UnhideAll; a list of fewer than kMinimumListRows places gets empty
    // places up to that many.
    void ShowAll();
    // A header click on `col`: turns the direction, makes `col` the current
    // column (and the first place current when the header was), sorts every
    // place by the column, stable, numbers first by value, then texts by code
    // point, descending the other way round; puts the mark into the header.
    // True when the view is to go back to the top (more than 10 rows with the
    // header, as the table component counts them).
    bool SortByHeader(int col, SortDirection* direction);

private:
    void RebuildShown();
    std::vector<std::uint32_t> Ranks(int col) const;

    const OccasionTable* m_table = nullptr;
    std::vector<std::int32_t> m_order; // place -> occasion
    std::vector<std::uint8_t> m_hidden; // per place
    std::vector<int> m_shown;
    int m_currentRow = kHeaderRow;
    int m_currentCol = kDbColDate;
    const char* m_mark = "";
};

} // namespace memoran
