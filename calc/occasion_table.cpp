/*
 * Keeps dated occasions as small integer rows, with their texts pooled and named by id. What an
 * integer cannot give back goes to the odd list, tied to its row by record number, so sorting the
 * rows leaves that list alone. Adding a row marks the table unsorted, and SortByDate picks its
 * method by whether every date text was padded. Only a table that is both sorted and fully padded
 * may be searched by date; other tables are walked whole. Clearing the table also empties the
 * pool, so ids taken before it must not be used afterwards.
 */
#include "calc/occasion_table.h"

#include "calc/list_search.h"
#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"
#include "core/text.h"
#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <chrono>
#include <optional>

namespace memoran {

namespace {

// Expects digits and slashes only, which the caller's IsPaddedDateText test ensures: "2020/03/05"
// gives 20200305.
std::int32_t PackedOf(std::string_view padded)
{
    std::int32_t value = 0;
    for (char c : padded) {
        if (c != '/')
            value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// Settles the dates IsRealPackedDate cannot decide by its 1..28 shortcut: 20240229 passes,
// 20230229 and month 13 do not. Year 0 is refused separately because the chrono calendar accepts
// it.
bool OccasionTable::IsRealMonthEnd(std::int32_t packed)
{
    const std::chrono::year_month_day date {std::chrono::year(packed / 10000),
        std::chrono::month(unsigned(packed / 100 % 100)), std::chrono::day(unsigned(packed % 100))};
    return packed / 10000 != 0 && date.ok();
}

bool PlainInt16(std::string_view text, std::int16_t* value)
{
    // Six characters hold the longest int16, "-32768", and no text that short can overflow the int
    // parsed below.
    if (text.empty() || text.size() > 6)
        return false;
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < INT16_MIN
        || parsed > INT16_MAX)
        return false;
    // Writing the number back and comparing catches forms that parse but would not be reproduced,
    // "-0" among them. The row keeps only the number, so the text must follow from it exactly.
    char buffer[8];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, parsed);
    if (std::string_view(buffer, std::size_t(written.ptr - buffer)) != text)
        return false; // "007", "+7"
    *value = std::int16_t(parsed);
    return true;
}

namespace {

// The table's sort rule for one text: numbers first by value, then texts.
struct CellKey
{
    bool number = false;
    double value = 0;
};

} // namespace

std::string_view DecimalText(int value, std::string& buffer)
{
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    buffer.assign(digits, written.ptr);
    return buffer;
}

void WritePackedDate(std::int32_t yyyymmdd, char* out)
{
    const int year = yyyymmdd / 10000;
    const int month = yyyymmdd / 100 % 100;
    const int day = yyyymmdd % 100;
    out[0] = char('0' + year / 1000 % 10);
    out[1] = char('0' + year / 100 % 10);
    out[2] = char('0' + year / 10 % 10);
    out[3] = char('0' + year % 10);
    out[4] = '/';
    out[5] = char('0' + month / 10);
    out[6] = char('0' + month % 10);
    out[7] = '/';
    out[8] = char('0' + day / 10);
    out[9] = char('0' + day % 10);
}

OccasionTexts::OccasionTexts()
{
    Clear();
}

// Leaves the pool holding just the empty text as id 0, which is why the constructor calls it too.
// The three containers keep one entry per id and must grow together. The remembered last text is
// reset as well, since it would otherwise view a string that is gone.
void OccasionTexts::Clear()
{
    m_ids.clear();
    m_texts.clear();
    m_search.clear();
    m_searchDone.clear();
    m_texts.emplace_back();
    m_search.emplace_back();
    m_searchDone.push_back(true);
    m_ids.emplace(std::string_view(m_texts.front()), 0);
    m_last = {};
    m_lastId = 0;
}

std::uint32_t OccasionTexts::Intern(std::string_view text)
{
    // The occasions of one registration come together and repeat its name.
    if (text.size() == m_last.size() && text == m_last)
        return m_lastId;
    auto found = m_ids.find(text);
    if (found == m_ids.end()) {
        const std::uint32_t id = std::uint32_t(m_texts.size());
        // The map key has to view this kept copy, not the argument, whose characters may vanish
        // after the call.
        const std::string& kept = m_texts.emplace_back(text);
        m_search.emplace_back();
        m_searchDone.push_back(false);
        found = m_ids.emplace(std::string_view(kept), id).first;
    }
    m_last = found->first;
    m_lastId = found->second;
    return found->second;
}

std::optional<std::uint32_t> OccasionTexts::Find(std::string_view text) const
{
    const auto found = m_ids.find(text);
    if (found == m_ids.end())
        return std::nullopt;
    return found->second;
}

// Fills its cache from a const method, so threads sharing one pool must not call it at the same
// time.
const std::string& OccasionTexts::SearchForm(std::uint32_t id) const
{
    if (!m_searchDone[id]) {
        m_search[id] = NormalizeInput(m_texts[id]);
        m_searchDone[id] = true;
    }
    return m_search[id];
}

void OccasionTable::Clear()
{
    texts.Clear();
    rows.clear();
    odd.clear();
    m_allPadded = true;
    m_sorted = true;
}

// Takes the date as real without checking it, so the caller must pass a valid yyyymmdd and an
// elapsed count that fits an int16. The sequence is simply the record number.
void OccasionTable::AddGenerated(
    std::int32_t yyyymmdd, std::uint32_t name, std::uint32_t label, int elapsed, std::int16_t icon)
{
    Occasion o;
    o.date = yyyymmdd;
    o.name = name;
    o.label = label;
    o.record = std::int32_t(rows.size());
    o.sequence = o.record;
    o.year = std::int16_t(yyyymmdd / 10000);
    o.elapsed = std::int16_t(elapsed);
    o.icon = icon;
    o.flags = Occasion::kRealDate;
    rows.push_back(o);
    m_sorted = false;
}

void OccasionTable::Add(std::string_view date, std::uint32_t name, std::uint32_t label,
    std::string_view elapsed, std::int16_t icon, std::int32_t sequence)
{
    std::int16_t number = 0;
    const bool plain = PlainInt16(elapsed, &number);
    Add(date, name, label, plain, number, plain ? 0 : texts.Intern(elapsed), icon, sequence);
}

void OccasionTable::Add(std::string_view date, std::uint32_t name, std::uint32_t label, bool plain,
    std::int16_t elapsed, std::uint32_t elapsedText, std::int16_t icon, std::int32_t sequence)
{
    // Padded form is enough here, real or not: "2023/02/30" also goes this way and merely lacks
    // the real date flag.
    if (IsPaddedDateText(date)) {
        AddPadded(PackedOf(date), name, label, plain, elapsed, elapsedText, icon, sequence);
        return;
    }
    Occasion o;
    o.name = name;
    o.label = label;
    o.record = std::int32_t(rows.size());
    o.sequence = sequence;
    o.icon = icon;
    OddTexts oddTexts;
    oddTexts.record = o.record;
    // One such text is enough to turn off the date search and the integer sorts until the next
    // Clear.
    m_allPadded = false;
    o.flags |= Occasion::kOddDate;
    oddTexts.date = texts.Intern(date);
    // "2020/3/5" still becomes 20200305 and counts as real; only its spelling is odd. A text that
    // does not parse keeps date 0, and at most a year for the year search.
    if (const std::optional<Ymd> ymd = ParseDate(date)) {
        o.date = PackedDate(*ymd);
        o.year = std::int16_t(o.date / 10000);
        o.flags |= Occasion::kRealDate;
    } else {
        int year = 0;
        // The clamp makes the year fit an int16 and keeps it clear of kNoYear.
        o.year = RowYear(date, &year) ? std::int16_t(std::clamp(year, -9999, 9999))
                                      : Occasion::kNoYear;
    }
    if (plain) {
        o.elapsed = elapsed;
    } else {
        o.flags |= Occasion::kOddElapsed;
        oddTexts.elapsed = elapsedText;
    }
    if ((o.flags & (Occasion::kOddDate | Occasion::kOddElapsed)) != 0)
        odd.push_back(oddTexts);
    rows.push_back(o);
    m_sorted = false;
}

// Records grow with each addition, so the list is ascending without ever being sorted, and the
// search still works after the rows have changed places.
const OddTexts* OccasionTable::OddOf(const Occasion& o) const
{
    auto found = std::lower_bound(odd.begin(), odd.end(), o.record,
        [](const OddTexts& t, std::int32_t record) { return t.record < record; });
    return found != odd.end() && found->record == o.record ? &*found : nullptr;
}

std::string_view OccasionTable::DateText(const Occasion& o, std::string& buffer) const
{
    // Only an unreal odd date is shown as written; "2020/3/5" is shown as "2020/03/05". An odd
    // flag implies an entry in the list, so the result of OddOf needs no null test.
    if ((o.flags & Occasion::kOddDate) != 0 && !o.RealDate())
        return texts.Text(OddOf(o)->date);
    buffer.resize(10);
    WritePackedDate(o.date, buffer.data());
    return buffer;
}

std::string_view OccasionTable::WrittenDateText(const Occasion& o, std::string& buffer) const
{
    // Unlike DateText, gives back the odd spelling of a real date too.
    if ((o.flags & Occasion::kOddDate) != 0)
        return texts.Text(OddOf(o)->date);
    buffer.resize(10);
    WritePackedDate(o.date, buffer.data());
    return buffer;
}

std::string_view OccasionTable::ElapsedText(const Occasion& o, std::string& buffer) const
{
    if ((o.flags & Occasion::kOddElapsed) != 0)
        return texts.Text(OddOf(o)->elapsed);
    return DecimalText(o.elapsed, buffer);
}

// Returns false only before the rows are touched, so SortByDate can go on with another method. An
// empty table counts as sorted.
bool OccasionTable::CountingSortByDate()
{
    const std::size_t count = rows.size();
    // One pass tells whether the rows stand in order already (a table
    // sorted before, a generation of one date) and the dates they span.
    bool sorted = true;
    std::int32_t previous = INT32_MIN;
    std::int32_t firstDate = INT32_MAX, lastDate = INT32_MIN;
    for (const Occasion& o : rows) {
        sorted = sorted && o.date >= previous;
        previous = o.date;
        firstDate = std::min(firstDate, o.date);
        lastDate = std::max(lastDate, o.date);
    }
    if (sorted)
        return true;
    if (firstDate < 0)
        return false;
    // Month 0..12 and day 0..31 of a padded text give keys in date order
    // (other texts go to the radix sort); a span of years far beyond the
    // rows' count is left to it as well.
    constexpr std::size_t kKeysPerYear = 13 * 32;
    const int firstYear = firstDate / 10000;
    const std::size_t keys = std::size_t(lastDate / 10000 - firstYear + 1) * kKeysPerYear;
    // Limits the memory for the key table: 2000 rows from 1950 to 2050 need 101 * 416 = 42016
    // keys, under the limit of 73536, and are counted.
    if (keys > 4 * count + 65536)
        return false;
    std::vector<std::uint32_t> dest(count);
    std::vector<std::uint32_t> starts(keys + 1, 0);
    for (std::size_t r = 0; r < count; ++r) {
        const std::int32_t date = rows[r].date;
        const int year = date / 10000;
        const int monthDay = date - year * 10000;
        const int month = monthDay / 100;
        const int day = monthDay - month * 100;
        if (month > 12 || day > 31)
            return false;
        // With 2020 as the first year, 2021/03/05 gets 416 + 3 * 32 + 5 = 517.
        const std::size_t key = std::size_t(year - firstYear) * kKeysPerYear
            + std::size_t(month) * 32 + std::size_t(day);
        dest[r] = std::uint32_t(key);
        // Counted one place up, so that after the summing starts[key] is the first position of
        // that key. Keys 3, 1, 3 give key 1 position 0 and key 3 positions 1 and 2.
        ++starts[key + 1];
    }
    for (std::size_t k = 1; k <= keys; ++k)
        starts[k] += starts[k - 1];
    // Stable: the rows of one key take its places in record order. The
    // rows are then taken in that order, each written once where it ends.
    std::vector<std::uint32_t> order(count);
    for (std::size_t r = 0; r < count; ++r)
        order[starts[dest[r]]++] = std::uint32_t(r);
    // Frees the keys before the second copy of the rows is built.
    dest = {};
    std::vector<Occasion> placed;
    placed.reserve(count);
    for (std::uint32_t r : order)
        placed.push_back(rows[r]);
    rows.swap(placed);
    return true;
}

void OccasionTable::SortByDate()
{
    if (m_allPadded && CountingSortByDate()) {
        m_sorted = true;
        return;
    }
    const std::size_t count = rows.size();
    std::vector<std::uint32_t> order(count);
    if (m_allPadded) {
        std::vector<std::uint64_t> keys(count);
        // The date fills the high half and the row number the low half, so equal dates are ordered
        // by their present position and no two keys are equal.
        for (std::size_t r = 0; r < count; ++r)
            keys[r] = std::uint64_t(std::uint32_t(rows[r].date)) << 32 | r;
        std::vector<std::uint64_t> scratch;
        SortPackedKeys(keys, scratch);
        // The cast drops the date and keeps the row number.
        for (std::size_t r = 0; r < count; ++r)
            order[r] = std::uint32_t(keys[r]);
    } else {
        std::vector<CellKey> cellKeys(count);
        std::vector<std::string> dateTexts(count);
        for (std::size_t r = 0; r < count; ++r) {
            std::string buffer;
            // Copied because the view may point into the buffer, which ends with this pass of the
            // loop.
            dateTexts[r] = std::string(DateText(rows[r], buffer));
            cellKeys[r].number = ParseNumber(dateTexts[r], &cellKeys[r].value);
            order[r] = std::uint32_t(r);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const CellKey& x = cellKeys[a];
            const CellKey& y = cellKeys[b];
            // Numbers come before texts; the two kinds are never compared by content.
            if (x.number != y.number)
                return x.number;
            if (x.number)
                return x.value < y.value;
            return dateTexts[a] < dateTexts[b];
        });
    }
    std::vector<Occasion> sorted(count);
    for (std::size_t r = 0; r < count; ++r)
        sorted[r] = rows[order[r]];
    rows.swap(sorted);
    // Also set after the sort by cell rules, where rows need not ascend by their packed date. That
    // is why users of the order test m_allPadded as well.
    m_sorted = true;
}

// Meaningful only while the rows ascend by packed date, which ForEachInDates checks before
// calling.
int OccasionTable::LowerBound(std::int32_t date) const
{
    return int(std::lower_bound(rows.begin(), rows.end(), date,
                   [](const Occasion& o, std::int32_t d) { return o.date < d; })
        - rows.begin());
}

void OccasionsFromTable(const Grid& table, OccasionTable* occasions)
{
    occasions->Clear();
    // The max keeps a table without even a heading row from turning -1 into a huge size.
    occasions->rows.reserve(std::size_t(std::max(table.Rows() - 1, 0)));
    // Row 0 is skipped as the heading, so grid row 1 becomes record 0, with the same number as its
    // sequence.
    for (int r = 1; r < table.Rows(); ++r) {
        occasions->Add(table.Text(r, kDbColDate),
            occasions->texts.Intern(table.Text(r, kDbColName)),
            occasions->texts.Intern(table.Text(r, kDbColLabel)), table.Text(r, kDbColElapsed),
            CellInt16(table.Text(r, kDbColIconNumber)), r - 1);
    }
}

// Only ever widens, so the caller sets both years beforehand; without a real date they stay as
// they were.
void OccasionTable::WidenYears(int* first, int* last) const
{
    if (m_allPadded && m_sorted) {
        // In date order the first and the last real dates hold the years.
        const auto real = [](const Occasion& o) { return o.RealDate(); };
        const auto front = std::find_if(rows.begin(), rows.end(), real);
        if (front == rows.end())
            return;
        // Padded but unreal dates may stand at either end and are passed over. This search must
        // succeed, since the one from the front did.
        const auto back = std::find_if(rows.rbegin(), rows.rend(), real);
        *first = std::min(*first, front->date / 10000);
        *last = std::max(*last, back->date / 10000);
        return;
    }
    for (const Occasion& o : rows) {
        if (o.RealDate()) {
            *first = std::min(*first, o.date / 10000);
            *last = std::max(*last, o.date / 10000);
        }
    }
}

} // namespace memoran
