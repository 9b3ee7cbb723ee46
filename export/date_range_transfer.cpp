/*
 * Turns dated database entries into one of two text tables, a row per day or a row per event, and
 * shows such a table in a grid. A range, typed or defaulted, picks the entries to read; both table
 * builders test dates against the range again, so they also accept an unfiltered list. The column
 * arrays drive both the header row of the table and the set-up of the grid, which keeps the two in
 * step. Apart from these constants no state is held between calls.
 */
#include "export/date_range_transfer.h"

#include "calc/upcoming_list.h"
#include "core/grid.h"
#include "core/data_folder.h"
#include "core/text.h"
#include "store/anniversary_db.h"
#include "core/number_format.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

namespace memoran {

namespace {

struct TransferColumn
{
    const char* header;
    int width;
    Align align;
};

// The order here is the order of the cells in BuildBloodPressureTable, which fills 0, 1 and
// kBloodPressureEventCol by index; moving a column means changing those indexes too.
constexpr TransferColumn kBloodPressureColumns[] = {
    {"日付", 1400, Align::Center},
    {"曜", 600, Align::Center},
    {"温度", 1000, Align::Center},
    {"体温", 1500, Align::Center},
    {"血圧 最高", 1500, Align::Center},
    {"血圧 最低", 1500, Align::Center},
    {"脈拍", 1500, Align::Center},
    {"イベント", 1500, Align::Left},
};
constexpr std::size_t kBloodPressureEventCol = 7;

// BuildEventListTable lists its six cells in this same order, without naming the columns.
constexpr TransferColumn kEventListColumns[] = {
    {"日付", 1400, Align::Center},
    {"曜", 600, Align::Center},
    {"氏名", 1000, Align::Center},
    {"イベント", 1500, Align::Left},
    {"基準日", 1500, Align::Center},
    {"経過年", 1500, Align::Center},
};

// Both table widths are 500 more than the sum of their columns: 10500 here and 7500 for the event
// list. A changed column width needs its total changed as well.
constexpr int kBloodPressureTableWidth = 11000;
constexpr int kEventListTableWidth = 8000;
constexpr int kHeaderRowHeight = 300;
constexpr int kDataRowHeight = 350;

// Elapsed years beyond any calendar: kept finite before the cast to int.
constexpr double kElapsedYearsLimit = 10000;

// The span views a constant array of static lifetime, so callers may keep it.
std::span<const TransferColumn> ColumnsOf(TransferLayout layout)
{
    if (layout == TransferLayout::BloodPressure)
        return kBloodPressureColumns;
    return kEventListColumns;
}

std::vector<std::string> HeaderRow(TransferLayout layout)
{
    std::vector<std::string> header;
    for (const TransferColumn& column : ColumnsOf(layout))
        header.emplace_back(column.header);
    return header;
}

// UpcomingRange takes the days after the first, not the number of days: 1 to 31 January passes 30,
// and both ends count as inside.
UpcomingRange RangeTest(const TransferRange& range)
{
    return UpcomingRange(range.start, DaysBetween(range.start, range.end));
}

// The cast drops any fraction towards zero, so a leading 12.7 gives 12.
int ElapsedYears(std::string_view text)
{
    const double value = std::clamp(LeadingNumber(text), -kElapsedYearsLimit, kElapsedYearsLimit);
    return int(value);
}

} // namespace

const char* TransferFileName(TransferLayout layout)
{
    return layout == TransferLayout::BloodPressure ? kBloodPressureFileName : kEventListFileName;
}

// No separator is put in between, so `folder.cabinet` has to end with one.
std::string TransferPath(const DataFolder& folder, TransferLayout layout)
{
    return folder.cabinet + TransferFileName(layout);
}

int TransferTableWidth(TransferLayout layout)
{
    return layout == TransferLayout::BloodPressure ? kBloodPressureTableWidth
                                                   : kEventListTableWidth;
}

TransferRange DefaultTransferRange(Ymd today)
{
    const int year = YearOf(today) + (MonthOf(today) == 12 ? 1 : 0);
    return {MakeDate(year, 1, 1), MakeDate(year, 12, 31)};
}

// On a fault the range keeps its default value, so callers must look at `fault` before using it.
TypedRange ReadTypedRange(std::string_view startText, std::string_view endText)
{
    TypedRange typed;
    const std::optional<Ymd> start = ParseDate(NormalizeInput(startText));
    if (!start) {
        typed.fault = TypedRange::Fault::Start;
        return typed;
    }
    const std::optional<Ymd> end = ParseDate(NormalizeInput(endText));
    if (!end) {
        typed.fault = TypedRange::Fault::End;
        return typed;
    }
    typed.range = {*start, *end};
    if (typed.range.end < typed.range.start)
        std::swap(typed.range.start, typed.range.end);
    return typed;
}

IoResult ReadTransferEntries(
    const std::string& dbPath, const TransferRange& range, std::vector<AnniversaryEntry>* entries)
{
    const UpcomingRange within = RangeTest(range);
    return ReadDbRecordsWhere(
        dbPath, [&within](std::string_view date) { return within.Contains(date); }, entries);
}

// Needs start <= end, as ReadTypedRange returns it: a reversed range makes `days` zero or
// negative, and a negative count turns huge in the reserve.
ExportTable BuildBloodPressureTable(
    const std::vector<AnniversaryEntry>& entries, const TransferRange& range)
{
    // Both ends count: 1 January to 31 December 2025 is 364 + 1 = 365 days, giving 366 rows with
    // the header.
    const int days = DaysBetween(range.start, range.end) + 1;
    ExportTable table;
    table.reserve(std::size_t(days) + 1);
    table.push_back(HeaderRow(TransferLayout::BloodPressure));
    for (int i = 0; i < days; ++i) {
        const Ymd day = AddDays(range.start, i);
        std::vector<std::string> row(std::size(kBloodPressureColumns));
        row[0] = FormatDate(day);
        row[1] = WeekdayShort(Weekday(day));
        table.push_back(std::move(row));
    }
    for (const AnniversaryEntry& entry : entries) {
        const std::optional<Ymd> date = ParseDate(entry.date);
        if (!date)
            continue;
        const int day = DaysBetween(range.start, *date);
        // Keeps the row index below inside the table. For a range from 1 January, an entry of 3
        // January has day 2 and lands in row 3, after the header.
        if (day < 0 || day >= days)
            continue;
        // Later entries of the day overwrite earlier ones.
        table[std::size_t(day) + 1][kBloodPressureEventCol] = entry.name + " " + entry.label;
    }
    return table;
}

ExportTable BuildEventListTable(
    const std::vector<AnniversaryEntry>& entries, const TransferRange& range)
{
    // The parsed date is kept for sorting and formatting; the pointer refers into `entries`, which
    // stays unchanged until the table is built.
    struct Kept
    {
        Ymd date;
        const AnniversaryEntry* entry;
    };
    std::vector<Kept> kept;
    for (const AnniversaryEntry& entry : entries) {
        const std::optional<Ymd> date = ParseDate(entry.date);
        if (date && *date >= range.start && *date <= range.end)
            kept.push_back({*date, &entry});
    }
    // Stability is what keeps entries of one day in their incoming order.
    std::stable_sort(
        kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.date < b.date; });

    ExportTable table;
    table.reserve(kept.size() + 1);
    table.push_back(HeaderRow(TransferLayout::EventList));
    for (const Kept& k : kept) {
        const AnniversaryEntry& entry = *k.entry;
        // Elapsed years are negated to go back: 10 on 1 May 2025 gives the base date 1 May 2015.
        table.push_back({FormatDate(k.date), WeekdayShort(Weekday(k.date)), entry.name, entry.label,
            FormatDate(AddYears(k.date, -ElapsedYears(entry.elapsedYears))), entry.elapsedYears});
    }
    return table;
}

void LayOutTransferTable(TransferLayout layout, int dataRows, Grid* grid)
{
    const std::span<const TransferColumn> columns = ColumnsOf(layout);
    const int cols = int(columns.size());
    grid->BeginUpdate();
    grid->Reset(dataRows + 1, cols);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetDefaultRowHeight(kDataRowHeight);
    grid->SetRowHeight(0, kHeaderRowHeight);
    for (int c = 0; c < cols; ++c) {
        const TransferColumn& column = columns[std::size_t(c)];
        grid->SetText(0, c, column.header);
        grid->SetColWidth(c, column.width);
        grid->SetColAlign(c, column.align);
    }
    grid->SetColFormat(0, kDateFormat);
    // The left-aligned event column still has its header centred.
    grid->SetCellAlign(0, 1, 0, cols - 1, Align::Center);
    grid->EndUpdate();
}

void ShowTransferTable(TransferLayout layout, const ExportTable& table, Grid* grid)
{
    // The table's first row is its header, so three rows mean two of data; an empty table gives
    // none rather than -1.
    const int dataRows = table.empty() ? 0 : int(table.size()) - 1;
    grid->BeginUpdate();
    // Comes before the texts because it resets the grid to the table's size. Its own BeginUpdate
    // and EndUpdate nest inside the pair here.
    LayOutTransferTable(layout, dataRows, grid);
    const std::size_t cols = ColumnsOf(layout).size();
    // The table is stored by row but loaded by column, so it is turned round here. The views point
    // into `table`, without copying its strings.
    std::vector<std::vector<std::string_view>> texts(cols);
    for (auto& column : texts)
        column.reserve(std::size_t(dataRows));
    for (std::size_t r = 1; r < table.size(); ++r) {
        // Starting at row 1 skips the table's header, since the layout has already written the
        // headings. Short rows are filled up with empty texts so that each column has `dataRows`
        // of them; surplus cells are ignored.
        for (std::size_t c = 0; c < cols; ++c)
            texts[c].push_back(c < table[r].size() ? std::string_view(table[r][c]) : "");
    }
    std::vector<GridColumnTexts> columns(cols);
    for (std::size_t c = 0; c < cols; ++c)
        columns[c].texts = texts[c];
    grid->LoadColumns(1, dataRows, columns);
    grid->EndUpdate();
}

} // namespace memoran
