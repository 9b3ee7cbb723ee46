#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace memoran {

// The distinct texts of the occasions (names, labels, dates and elapsed years
// that read back from no integer), each kept once; id 0 is the empty text. A
// text's search form is worked out once, when a search first asks for it.
class OccasionTexts
{
public:
    OccasionTexts();

    std::uint32_t Intern(std::string_view text);
    // The id of a text already kept, else none.
    std::optional<std::uint32_t> Find(std::string_view text) const;
    std::string_view Text(std::uint32_t id) const { return m_texts[id]; }
    // NormalizeInput of the text; valid while the pool lives.
    const std::string& SearchForm(std::uint32_t id) const;
    std::size_t Size() const { return m_texts.size(); }
    void Clear();

private:
    std::deque<std::string> m_texts; // a deque: the map's views of them stay valid
    mutable std::vector<std::string> m_search;
    mutable std::vector<bool> m_searchDone;
    std::unordered_map<std::string_view, std::uint32_t> m_ids;
    std::string_view m_last;
    std::uint32_t m_lastId = 0;
};

// One occasion. `date` is the yyyymmdd of a zero-padded "yyyy/mm/dd" text
// (a real date or not), 0 for any other text; such texts, and an elapsed
// years text that is not the plain number, stand in the table's odd texts.
struct Occasion
{
    std::int32_t date = 0;
    std::uint32_t name = 0; // ids into the table's texts
    std::uint32_t label = 0;
    std::int32_t sequence = 0; // as stored in the file
    std::int32_t record = 0; // 0-based position in the file or the generation
    std::int16_t year = 0; // the year a year search reads, kNoYear when none
    std::int16_t elapsed = 0;
    std::int16_t icon = 0;
    std::uint8_t flags = 0;

    static constexpr std::int16_t kNoYear = INT16_MIN;
    static constexpr std::uint8_t kRealDate = 1; // a calendar date: written to the file
    static constexpr std::uint8_t kOddDate = 2;
    static constexpr std::uint8_t kOddElapsed = 4;

    bool RealDate() const { return (flags & kRealDate) != 0; }
};

// The texts of an occasion that no integer gives back, by record.
struct OddTexts
{
    std::int32_t record = 0;
    std::uint32_t date = 0; // as written: a date text with spaces or without zeros
    std::uint32_t elapsed = 0;
};

// Every occasion of the family, typed: what generation fills and the database
// reader decodes into, and what every screen and export reads. Rows stand
// sorted by date (SortByDate), occasions of one date in record order.
struct OccasionTable
{
    OccasionTexts texts;
    std::vector<Occasion> rows;
    std::vector<OddTexts> odd; // ascending by record

    int Size() const { return int(rows.size()); }
    void Clear();

    // Appends an occasion from its texts; the record is its position in the
    // order of adding. The date text is kept as given when it is not the
    // padded form of a real date.
    void Add(std::string_view date, std::uint32_t name, std::uint32_t label,
        std::string_view elapsed, std::int16_t icon, std::int32_t sequence);
    // The same with the elapsed years read already: its plain number when
    // `plain`, else the pooled text `elapsedText`.
    void Add(std::string_view date, std::uint32_t name, std::uint32_t label, bool plain,
        std::int16_t elapsed, std::uint32_t elapsedText, std::int16_t icon, std::int32_t sequence);
    // The same for a date text in the padded form, given as its yyyymmdd:
    // the database reader's path for nearly every record.
    void AddPadded(std::int32_t yyyymmdd, std::uint32_t name, std::uint32_t label, bool plain,
        std::int16_t elapsed, std::uint32_t elapsedText, std::int16_t icon, std::int32_t sequence)
    {
        const std::int32_t record = std::int32_t(rows.size());
        // Filled where it stands: a copy of a row made up field by field
        // would wait on its narrow stores.
        Occasion& o = rows.emplace_back();
        o.date = yyyymmdd;
        o.name = name;
        o.label = label;
        o.record = record;
        o.sequence = sequence;
        o.year = std::int16_t(yyyymmdd / 10000);
        o.icon = icon;
        o.flags = IsRealPackedDate(yyyymmdd) ? Occasion::kRealDate : 0;
        if (plain) {
            o.elapsed = elapsed;
        } else {
            o.flags |= Occasion::kOddElapsed;
            odd.push_back(OddTexts {record, 0, elapsedText});
        }
        m_sorted = false;
    }
    // The same for generation: a padded real date and a plain elapsed years.
    void AddGenerated(std::int32_t yyyymmdd, std::uint32_t name, std::uint32_t label, int elapsed,
        std::int16_t icon);

    // The date as the list shows it: a real date as "yyyy/mm/dd", any other
    // text as it stands. `buffer` holds it when it is no pooled text.
    std::string_view DateText(const Occasion& o, std::string& buffer) const;
    // The date text as the file has it (spaces and short forms kept).
    std::string_view WrittenDateText(const Occasion& o, std::string& buffer) const;
    std::string_view ElapsedText(const Occasion& o, std::string& buffer) const;
    std::string_view Name(const Occasion& o) const { return texts.Text(o.name); }
    std::string_view Label(const Occasion& o) const { return texts.Text(o.label); }

    // Stable by date, as the table's date column sorts: when every date is
    // a padded one, by yyyymmdd; otherwise by the cell rules (numbers
    // first by value, then texts by code point).
    void SortByDate();
    // Calls visit(row) for every row with a real date in first..last
    // (yyyymmdd, inclusive), in table order: a binary search when the table
    // is sorted and every date padded, a pass over the dates otherwise.
    template<class Visit>
    void ForEachInDates(std::int32_t first, std::int32_t last, Visit visit) const
    {
        int begin = 0, end = Size();
        if (m_allPadded && m_sorted) {
            begin = LowerBound(first);
            end = LowerBound(last + 1);
        }
        for (int r = begin; r < end; ++r) {
            const Occasion& o = rows[std::size_t(r)];
            if (o.RealDate() && o.date >= first && o.date <= last)
                visit(r);
        }
    }

    // The years of the real dates, widening first..last.
    void WidenYears(int* first, int* last) const;

    // The odd texts of an occasion flagged kOddDate or kOddElapsed, else null.
    const OddTexts* OddOf(const Occasion& o) const;

    // Whether the yyyymmdd of a padded text is a calendar date, as ParseDate
    // reads the text.
    static bool IsRealPackedDate(std::int32_t yyyymmdd)
    {
        const int month = yyyymmdd / 100 % 100;
        const int day = yyyymmdd % 100;
        // Every month has 28 days: only the ends of months need the calendar.
        if (day >= 1 && day <= 28 && month >= 1 && month <= 12)
            return yyyymmdd >= 10000; // year 0 is no year anyone writes
        return IsRealMonthEnd(yyyymmdd);
    }

private:
    static bool IsRealMonthEnd(std::int32_t yyyymmdd);
    // SortByDate when every date is padded, by a counting sort over the
    // days the dates span; false when they span too many days for it.
    bool CountingSortByDate();
    int LowerBound(std::int32_t date) const;
    bool m_allPadded = true;
    bool m_sorted = true; // by SortByDate, and nothing added since
};

class Grid;

// The rows of a table laid out as the anniversary table (date, name, label,
// elapsed years, icon number) as occasions, in the table's row order.
void OccasionsFromTable(const Grid& table, OccasionTable* occasions);

// Whether the text is the plain decimal form of an int16 ("7", "-1"; not
// "07", "+7" or " 7"), and its value.
bool PlainInt16(std::string_view text, std::int16_t* value);

// The decimal text of a number, held by `buffer`.
std::string_view DecimalText(int value, std::string& buffer);

// yyyymmdd as "yyyy/mm/dd" into 10 bytes.
void WritePackedDate(std::int32_t yyyymmdd, char* out);

} // namespace memoran
