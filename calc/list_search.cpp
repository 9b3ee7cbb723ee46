/*
 * Turns what is typed into the year search box into a single year or a range, and supplies the
 * banner for it. Numbers are read leniently, from the leading digits only, and the years of a
 * range and of a row's date text are taken from four characters at most. The direction toggle for
 * header sorts is here as well.
 */
#include "calc/list_search.h"

#include "core/text.h"

#include <algorithm>
#include <utility>

namespace memoran {

namespace {

// Far beyond any year, small enough that a sign never overflows.
constexpr long long kNumberCap = 100'000'000;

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

} // namespace

// Leading spaces and one sign are accepted, and reading stops at the first other character: "
// -12年" gives -12. A text without leading digits gives 0.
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
    // Capping at every digit keeps the value within int however many digits follow.
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i)
        value = std::min(kNumberCap, value * 10 + (text[i] - '0'));
    return int(negative ? -value : value);
}

// Tells a missing year from a year 0, which ReadLeadingInteger alone cannot. On false, *year is
// left untouched.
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
    // Either order is accepted: "2010-1995" becomes 1995 to 2010. The swap must come before the
    // limits are applied, as each limit belongs to one end.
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
    // A single year is shown as the normalised text, not as the number read from it.
    return search.boxText + "年で絞込検索中です。";
}

SortDirection NextSortDirection(SortDirection direction)
{
    return direction == SortDirection::Ascending ? SortDirection::Descending
                                                 : SortDirection::Ascending;
}

} // namespace memoran
