#include "calc/list_search.h"

#include "calc/table_columns.h"
#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace memoran {

namespace {

// Far beyond any year, small enough that a sign never overflows.
constexpr long long kNumberCap = 100'000'000;

// Above this many distinct texts the memo starts afresh: a table of only
// distinct names would otherwise keep a copy of each for the whole session.
constexpr std::size_t kMemoLimit = 1 << 16;

// The first `count` characters (code points, not bytes) of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, int count)
{
    std::size_t end = 0;
    for (int n = 0; n < count && end < text.size(); ++n) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

bool Matches(const YearSearch& search, int year)
{
    return search.range ? search.first <= year && year <= search.last : year == search.first;
}

int ShownDataRows(const Grid& table)
{
    int shown = 0;
    for (int r = table.FixedRows(); r < table.Rows(); ++r)
        shown += table.RowHidden(r) ? 0 : 1;
    return shown;
}

} // namespace

int ReadLeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i)
        value = std::min(kNumberCap, value * 10 + (text[i] - '0'));
    return int(negative ? -value : value);
}

bool RowYear(std::string_view dateText, int* year)
{
    const std::string_view head = FirstCharacters(dateText, 4);
    std::size_t i = 0;
    while (i < head.size() && head[i] == ' ')
        ++i;
    if (i < head.size() && (head[i] == '+' || head[i] == '-'))
        ++i;
    if (i >= head.size() || !IsAsciiDigit(head[i]))
        return false;
    *year = ReadLeadingInteger(head);
    return true;
}

YearSearch ParseYearSearch(std::string_view boxText, int firstYear, int lastYear)
{
    YearSearch search;
    search.boxText = NormalizeInput(boxText);
    // Spaces alone are as blank as nothing: read as year 0 they would hide
    // every row.
    if (TrimSpaces(search.boxText).empty()) {
        search.empty = true;
        return search;
    }
    const std::size_t dash = search.boxText.find('-');
    if (dash == std::string::npos) {
        search.first = search.last = ReadLeadingInteger(search.boxText);
        return search;
    }
    search.range = true;
    int start = ReadLeadingInteger(FirstCharacters(search.boxText, 4));
    int end
        = ReadLeadingInteger(FirstCharacters(std::string_view(search.boxText).substr(dash + 1), 4));
    if (start > end)
        std::swap(start, end);
    start = std::max(start, firstYear);
    end = std::min(end, lastYear);
    search.first = start;
    search.last = end;
    search.boxText = std::to_string(start) + "-" + std::to_string(end);
    return search;
}

std::string YearSearchBanner(const YearSearch& search)
{
    if (search.range)
        return std::to_string(search.first) + "年～" + std::to_string(search.last)
            + "年で絞込検索中です。";
    return search.boxText + "年で絞込検索中です。";
}

int NarrowByYear(Grid* table, const YearSearch& search)
{
    if (search.empty)
        return ShownDataRows(*table);
    int shown = 0;
    table->BeginUpdate();
    for (int r = table->FixedRows(); r < table->Rows(); ++r) {
        if (table->RowHidden(r))
            continue;
        int year = 0;
        if (RowYear(table->Text(r, kDbColDate), &year) && Matches(search, year))
            ++shown;
        else
            table->SetRowHidden(r, true);
    }
    table->EndUpdate();
    return shown;
}

std::string_view NormalizedTexts::Get(std::string_view text)
{
    bool ascii = true;
    bool lower = false;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            ascii = false;
            break;
        }
        lower = lower || (c >= 'a' && c <= 'z');
    }
    // ASCII has nothing to narrow: upper case is all NormalizeInput does to it.
    if (ascii) {
        if (!lower)
            return text;
        m_buffer.assign(text);
        for (char& c : m_buffer) {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        return m_buffer;
    }
    Recent& recent = m_recent[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % kRecentSlots];
    if (recent.data == text.data() && recent.size == text.size() && *recent.source == text)
        return *recent.normalized;
    auto found = m_memo.find(text);
    if (found == m_memo.end()) {
        if (m_memo.size() >= kMemoLimit) {
            m_memo.clear();
            std::fill(m_recent.begin(), m_recent.end(), Recent {});
        }
        found = m_memo.emplace(std::string(text), NormalizeInput(text)).first;
    }
    // Memo entries stay where they are until the memo is cleared.
    recent = {text.data(), text.size(), &found->first, &found->second};
    return found->second;
}

int NarrowByKeyword(Grid* table, std::string_view keyword, NormalizedTexts* texts)
{
    const std::string wanted = NormalizeInput(keyword);
    if (wanted.empty())
        return ShownDataRows(*table);
    int shown = 0;
    table->BeginUpdate();
    for (int r = table->FixedRows(); r < table->Rows(); ++r) {
        if (table->RowHidden(r))
            continue;
        bool found = false;
        for (int c = kDbColDate; c <= kDbColElapsed && !found; ++c)
            found = texts->Get(table->Text(r, c)).find(wanted) != std::string_view::npos;
        if (found)
            ++shown;
        else
            table->SetRowHidden(r, true);
    }
    table->EndUpdate();
    return shown;
}

void ShowAllRows(Grid* table)
{
    table->BeginUpdate();
    table->SetAllRowsHidden(false);
    if (table->Rows() - table->FixedRows() < kMinimumListRows)
        table->SetRows(table->FixedRows() + kMinimumListRows);
    table->EndUpdate();
}

SortDirection NextSortDirection(SortDirection direction)
{
    return direction == SortDirection::Ascending ? SortDirection::Descending
                                                 : SortDirection::Ascending;
}

void SortByHeader(Grid* table, int col, SortDirection* direction)
{
    if (col < 0 || col >= table->Cols())
        return;
    *direction = NextSortDirection(*direction);
    const bool ascending = *direction == SortDirection::Ascending;
    // More than a screenful: the view goes back to the top of the sorted list.
    constexpr int kScrollFromRows = 10;
    table->BeginUpdate();
    table->SetCol(col);
    // A current cell still on the header (as a load leaves it) comes down
    // to the data, so that a view keeps the column rather than picking its own.
    if (table->Row() < table->FixedRows() && table->Rows() > table->FixedRows())
        table->SetRow(table->FixedRows());
    table->Sort(col, ascending ? SortOrder::Ascending : SortOrder::Descending);
    table->SetText(0, 0, ascending ? kAscendingMark : kDescendingMark);
    if (table->Rows() > kScrollFromRows)
        table->SetTopRow(table->FixedRows());
    table->EndUpdate();
}

} // namespace memoran
