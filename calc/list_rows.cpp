/*
 * Keeps the list as parallel arrays indexed by place: m_order names the occasion standing there
 * and m_hidden tells whether it is hidden, while m_shown lists the unhidden places and is derived
 * from the flags. Searches only set flags among the places still shown, so they add up until the
 * flags are cleared. A header sort reduces the column to integer ranks, sorts those together with
 * the places, and moves occasions and flags alike. Whatever changes the flags or the order must
 * end with RebuildShown, because searches and index lookups read m_shown.
 */
#include "calc/list_rows.h"

#include "calc/table_columns.h"
#include "core/grid.h"
#include "core/text.h"
#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <unordered_map>

namespace memoran {

namespace {

bool OnlyOf(std::string_view text, std::string_view characters)
{
    return std::all_of(text.begin(), text.end(),
        [characters](char c) { return characters.find(c) != std::string_view::npos; });
}

// A distinct cell of a column, as the table component's sort sees its text:
// a pooled text, a padded date, or a plain number.
struct SortCell
{
    enum class Kind : std::uint8_t { Pooled, Date, Number };
    Kind kind = Kind::Pooled;
    // Decides the sort before the kind does: a pooled text that reads as a number sorts with the
    // numbers, while a date leaves this false and sorts with the texts.
    bool number = false; // the text reads wholly as a number
    double value = 0;
    std::int32_t packed = 0; // Date: yyyymmdd
    std::uint32_t id = 0; // Pooled: the text's id
};

} // namespace

// A null table gives a list without places. The current column is left as it was.
void ListRows::Reset(const OccasionTable* table)
{
    m_table = table;
    const std::size_t count = table == nullptr ? 0 : table->rows.size();
    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_hidden.assign(count, 0);
    m_currentRow = kHeaderRow;
    m_mark = "";
    RebuildShown();
}

// Walks the places upwards, so m_shown is ascending, which ShownIndexOf needs for its binary
// search.
void ListRows::RebuildShown()
{
    m_shown.clear();
    m_shown.reserve(m_order.size());
    for (std::size_t p = 0; p < m_order.size(); ++p) {
        if (m_hidden[p] == 0)
            m_shown.push_back(int(p));
    }
}

int ListRows::ShownIndexOf(int place) const
{
    auto found = std::lower_bound(m_shown.begin(), m_shown.end(), place);
    return found != m_shown.end() && *found == place ? int(found - m_shown.begin()) : -1;
}

std::string_view ListRows::Text(int place, int col, std::string& buffer) const
{
    if (m_table == nullptr || place < 0 || place >= Size())
        return {};
    // The row may be an added empty place, or lie past the end of a table that has become shorter
    // since Reset; both read as empty.
    const std::int32_t row = m_order[std::size_t(place)];
    if (row == kEmptyRow || row >= m_table->Size())
        return {};
    const Occasion& o = m_table->rows[std::size_t(row)];
    switch (col) {
    case kDbColRow:
        // The number comes from the occasion's row in the table, not from its place, so it travels
        // with the occasion through a sort.
        return DecimalText(row + 1, buffer);
    case kDbColDate:
        return m_table->DateText(o, buffer);
    case kDbColName:
        return m_table->Name(o);
    case kDbColLabel:
        return m_table->Label(o);
    case kDbColElapsed:
        return m_table->ElapsedText(o, buffer);
    case kDbColIconNumber:
        return DecimalText(o.icon, buffer);
    default:
        return {};
    }
}

std::string_view ListRows::HeaderText(int col) const
{
    if (col == kDbColRow)
        return m_mark;
    if (col < 0 || col >= kDbColCount)
        return {};
    return kDbColumnLooks[std::size_t(col)].header;
}

void ListRows::SetCurrentCell(int place, int col)
{
    // kHeaderRow is -1, so the header passes as a row. An invalid cell leaves the old one in
    // force.
    if (place < kHeaderRow || place >= Size() || col < 0 || col >= kDbColCount)
        return;
    m_currentRow = place;
    m_currentCol = col;
}

int ListRows::NarrowByYear(const YearSearch& search)
{
    if (search.empty || m_table == nullptr)
        return int(m_shown.size());
    // Only the flags change in this loop; m_shown is rebuilt after it, since rebuilding would
    // invalidate the iteration.
    for (int place : m_shown) {
        const std::int32_t row = m_order[std::size_t(place)];
        bool match = false;
        if (row != kEmptyRow) {
            const int year = m_table->rows[std::size_t(row)].year;
            // An occasion without a year never matches. Range ends are inclusive, and a range
            // whose first year is above its last matches nothing.
            match = year != Occasion::kNoYear
                && (search.range ? search.first <= year && year <= search.last
                                 : year == search.first);
        }
        if (!match)
            m_hidden[std::size_t(place)] = 1;
    }
    RebuildShown();
    return int(m_shown.size());
}

int ListRows::NarrowByKeyword(std::string_view keyword)
{
    const std::string wanted = NormalizeInput(keyword);
    if (wanted.empty() || m_table == nullptr)
        return int(m_shown.size());
    const OccasionTable& table = *m_table;
    // Whether each distinct pooled text holds the keyword, found out once.
    enum : std::uint8_t { kUnknown, kNo, kYes };
    // Indexed by text id, so a name or label shared by many occasions is searched once per call.
    std::vector<std::uint8_t> holds(table.texts.Size(), kUnknown);
    auto pooledHolds = [&](std::uint32_t id) {
        std::uint8_t& known = holds[id];
        if (known == kUnknown)
            known = table.texts.SearchForm(id).find(wanted) != std::string::npos ? kYes : kNo;
        return known == kYes;
    };
    // A padded date and a plain number are their own search forms: a keyword
    // of other characters is in none of them.
    const bool dateCanHold = wanted.size() <= 10 && OnlyOf(wanted, "0123456789/");
    // Six characters are the longest a 16-bit number can have, as in "-32768". A keyword such as
    // "5/" can be found in a date but not here.
    const bool numberCanHold = wanted.size() <= 6 && OnlyOf(wanted, "0123456789-");
    std::int32_t lastDate = -1;
    bool lastDateHolds = false;
    // Remembers the last date only, which spares the work when neighbouring places have the same
    // one. The start value -1 stands for no date yet.
    auto dateHolds = [&](std::int32_t packed) {
        if (packed != lastDate) {
            char text[10];
            WritePackedDate(packed, text);
            lastDate = packed;
            lastDateHolds = std::string_view(text, sizeof text).find(wanted) != std::string::npos;
        }
        return lastDateHolds;
    };
    for (int place : m_shown) {
        const std::int32_t row = m_order[std::size_t(place)];
        bool found = false;
        if (row != kEmptyRow) {
            const Occasion& o = table.rows[std::size_t(row)];
            found = pooledHolds(o.name) || pooledHolds(o.label);
            if (!found) {
                // The packed date is used unless the occasion is flagged odd and has no real date;
                // then its own text is searched instead.
                if ((o.flags & Occasion::kOddDate) != 0 && !o.RealDate())
                    found = pooledHolds(table.OddOf(o)->date);
                else
                    found = dateCanHold && dateHolds(o.date);
            }
            if (!found) {
                if ((o.flags & Occasion::kOddElapsed) != 0) {
                    found = pooledHolds(table.OddOf(o)->elapsed);
                } else if (numberCanHold) {
                    char text[8];
                    const auto written = std::to_chars(text, text + sizeof text, o.elapsed);
                    // A substring counts, so "5" finds 5, 15 and 50 elapsed years alike.
                    found = std::string_view(text, std::size_t(written.ptr - text)).find(wanted)
                        != std::string::npos;
                }
            }
        }
        // An added empty place is never found, so a keyword search hides it as well.
        if (!found)
            m_hidden[std::size_t(place)] = 1;
    }
    RebuildShown();
    return int(m_shown.size());
}

void ListRows::UnhideAll()
{
    std::fill(m_hidden.begin(), m_hidden.end(), 0);
    RebuildShown();
}

void ListRows::ShowAll()
{
    if (m_table == nullptr)
        return;
    std::fill(m_hidden.begin(), m_hidden.end(), 0);
    // The list only ever grows here, and the added places stay until Reset. They take part in
    // sorting and count in Size().
    if (Size() < kMinimumListRows) {
        m_order.resize(std::size_t(kMinimumListRows), kEmptyRow);
        m_hidden.resize(std::size_t(kMinimumListRows), 0);
    }
    RebuildShown();
}

// Gives each place a number whose order is the column's ascending order, with equal cells sharing
// one, so that the sort itself compares integers only. Distinct cells are collected first, so
// repeated names and dates cost one comparison key between them. Needs a table; SortByHeader
// checks for it.
std::vector<std::uint32_t> ListRows::Ranks(int col) const
{
    const OccasionTable& table = *m_table;
    const std::size_t count = m_order.size();
    std::vector<std::uint32_t> ranks(count);
    if (col == kDbColRow) {
        // The running numbers are distinct numbers in table order; the empty
        // text of an added place is no number and comes after them.
        for (std::size_t p = 0; p < count; ++p)
            ranks[p] = m_order[p] == kEmptyRow ? UINT32_MAX : std::uint32_t(m_order[p]);
        return ranks;
    }

    // Each distinct cell once, then ranked: equal cells share a rank.
    std::vector<SortCell> cells;
    std::vector<std::uint32_t> cellOf(count);
    // Finds the cell already made for a text id; UINT32_MAX marks an id not met so far.
    std::vector<std::uint32_t> pooled(table.texts.Size(), UINT32_MAX);
    // One slot for each 16-bit value, shifted by INT16_MIN so that -32768 falls on slot 0 and 0 on
    // slot 32768.
    std::vector<std::uint32_t> numbers(std::size_t(UINT16_MAX) + 1, UINT32_MAX);
    std::unordered_map<std::int32_t, std::uint32_t> dates;
    auto pooledCell = [&](std::uint32_t id) {
        if (pooled[id] == UINT32_MAX) {
            SortCell cell;
            cell.id = id;
            cell.number = ParseNumber(table.texts.Text(id), &cell.value);
            pooled[id] = std::uint32_t(cells.size());
            cells.push_back(cell);
        }
        return pooled[id];
    };
    auto numberCell = [&](std::int16_t value) {
        std::uint32_t& known = numbers[std::size_t(value - INT16_MIN)];
        if (known == UINT32_MAX) {
            SortCell cell;
            cell.kind = SortCell::Kind::Number;
            cell.number = true;
            cell.value = value;
            known = std::uint32_t(cells.size());
            cells.push_back(cell);
        }
        return known;
    };
    std::int32_t lastDate = -1;
    std::uint32_t lastDateCell = 0;
    auto dateCell = [&](std::int32_t packed) {
        if (packed == lastDate)
            return lastDateCell;
        auto [found, added] = dates.try_emplace(packed, std::uint32_t(cells.size()));
        if (added) {
            SortCell cell;
            cell.kind = SortCell::Kind::Date;
            cell.packed = packed;
            cells.push_back(cell);
        }
        lastDate = packed;
        lastDateCell = found->second;
        return lastDateCell;
    };
    for (std::size_t p = 0; p < count; ++p) {
        const std::int32_t row = m_order[p];
        if (row == kEmptyRow) {
            // Added places share the cell of text id 0 and therefore one rank, which keeps them in
            // their present order among themselves.
            cellOf[p] = pooledCell(0);
            continue;
        }
        const Occasion& o = table.rows[std::size_t(row)];
        switch (col) {
        case kDbColDate:
            // The same choice between text and packed date as in NarrowByKeyword, so sorting and
            // searching see the same cell.
            cellOf[p] = (o.flags & Occasion::kOddDate) != 0 && !o.RealDate()
                ? pooledCell(table.OddOf(o)->date)
                : dateCell(o.date);
            break;
        case kDbColName:
            cellOf[p] = pooledCell(o.name);
            break;
        case kDbColLabel:
            cellOf[p] = pooledCell(o.label);
            break;
        case kDbColElapsed:
            cellOf[p] = (o.flags & Occasion::kOddElapsed) != 0 ? pooledCell(table.OddOf(o)->elapsed)
                                                               : numberCell(o.elapsed);
            break;
        default:
            cellOf[p] = numberCell(o.icon);
            break;
        }
    }

    std::string left, right;
    auto textOf = [&](const SortCell& cell, std::string& buffer) -> std::string_view {
        if (cell.kind == SortCell::Kind::Pooled)
            return table.texts.Text(cell.id);
        buffer.resize(10);
        WritePackedDate(cell.packed, buffer.data());
        return buffer;
    };
    // A strict order, as std::sort demands: numbers before texts, numbers by value, the rest by
    // bytes. In UTF-8 the byte order is also the code point order. Number cells are settled by the
    // value and never reach textOf.
    auto less = [&](const SortCell& a, const SortCell& b) {
        if (a.number != b.number)
            return a.number;
        if (a.number)
            return a.value < b.value;
        // Padded dates of years 0..9999 order by bytes as by their numbers.
        if (a.kind == SortCell::Kind::Date && b.kind == SortCell::Kind::Date)
            return a.packed < b.packed;
        return textOf(a, left) < textOf(b, right);
    };
    std::vector<std::uint32_t> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [&](std::uint32_t a, std::uint32_t b) { return less(cells[a], cells[b]); });
    std::vector<std::uint32_t> rankOf(cells.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where a cell is truly greater than the one before. A pooled text
        // that reads as 5 and the number cell 5 are two cells but get the same rank.
        if (i > 0 && less(cells[order[i - 1]], cells[order[i]]))
            ++rank;
        rankOf[order[i]] = rank;
    }
    for (std::size_t p = 0; p < count; ++p)
        ranks[p] = rankOf[cellOf[p]];
    return ranks;
}

// Without a table, or for a column outside the list, nothing changes, the direction included.
bool ListRows::SortByHeader(int col, SortDirection* direction)
{
    if (m_table == nullptr || col < 0 || col >= kDbColCount)
        return false;
    *direction = NextSortDirection(*direction);
    const bool ascending = *direction == SortDirection::Ascending;
    m_currentCol = col;
    // A current cell on the header comes down to the first place, which it
    // keeps through the sort.
    if (m_currentRow == kHeaderRow && Size() > 0)
        m_currentRow = 0;
    // With fewer than two places there is nothing to move, but the direction, the current column
    // and the mark still change.
    if (Size() >= 2) {
        const std::vector<std::uint32_t> ranks = Ranks(col);
        std::vector<std::uint64_t> keys(ranks.size());
        // The rank fills the upper 32 bits and the place the lower, so ties keep their present
        // order. Descending inverts the rank alone: ranks 2, 0, 2 give places 1, 0, 2 ascending
        // and 0, 2, 1 descending, with place 0 before 2 both times.
        for (std::size_t p = 0; p < keys.size(); ++p)
            keys[p] = std::uint64_t(ascending ? ranks[p] : ~ranks[p]) << 32 | p;
        std::vector<std::uint64_t> scratch;
        SortPackedKeys(keys, scratch);
        std::vector<std::int32_t> order(keys.size());
        std::vector<std::uint8_t> hidden(keys.size());
        for (std::size_t p = 0; p < keys.size(); ++p) {
            // The cast drops the rank and leaves the place the entry came from.
            const std::size_t from = std::uint32_t(keys[p]);
            order[p] = m_order[from];
            // The flag moves with its occasion, so a sort neither reveals nor hides one. The
            // current row is not moved and may now hold another occasion.
            hidden[p] = m_hidden[from];
        }
        m_order.swap(order);
        m_hidden.swap(hidden);
        RebuildShown();
    }
    m_mark = ascending ? kAscendingMark : kDescendingMark;
    // More than a screenful: the view goes back to the top of the sorted list.
    constexpr int kScrollFromRows = 10;
    // The header counts as a row: 9 places make 10 rows and give false, 10 places give true.
    return Size() + 1 > kScrollFromRows;
}

} // namespace memoran
