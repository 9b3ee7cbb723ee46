#include "export/list_export.h"

#include "calc/list_rows.h"
#include "calc/table_columns.h"
#include "core/data_folder.h"
#include "export/workbook_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <charconv>
#include <optional>
#include <unordered_map>

namespace memoran {

namespace {

constexpr int kExportedColumns[] = {kDbColDate, kDbColName, kDbColLabel, kDbColElapsed};

// Whether the text has the form WritePackedDate gives: "dddd/dd/dd".
bool LooksLikePackedDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

std::string ListExportPath(const DataFolder& folder)
{
    return folder.cabinet + kListExportFileName;
}

ExportTable ListExportHeader()
{
    return {{"記念日", "氏名", "区分", "経過年"}};
}

WorkbookCells ListExportCells(const ListRows& list, std::deque<std::string>* kept)
{
    constexpr std::uint32_t kNoText = WorkbookCells::kNoText;
    constexpr std::uint32_t kUnseen = kNoText - 1;
    const std::vector<int>& shown = list.Shown();
    const ExportTable header = ListExportHeader();
    WorkbookCells cells;
    cells.columns = std::size(kExportedColumns);
    cells.rows = shown.size() + 1;
    cells.cells.assign(cells.rows * cells.columns, kNoText);

    const OccasionTable* table = list.Table();
    static const OccasionTable kNoOccasions;
    const OccasionTable& occasions = table != nullptr ? *table : kNoOccasions;
    const OccasionTexts& pool = occasions.texts;
    // A text's index, given on its first cell, as a workbook of texts has it.
    std::vector<std::uint32_t> pooledIndex(pool.Size(), kUnseen);
    auto pooled = [&](std::uint32_t id) {
        if (id == 0) // the empty text
            return kNoText;
        std::uint32_t& index = pooledIndex[id];
        if (index == kUnseen) {
            index = std::uint32_t(cells.texts.size());
            cells.texts.push_back(pool.Text(id));
        }
        return index;
    };
    // A date, an elapsed years or a title equal to a name or a label is the
    // same shared string.
    auto other = [&](std::string_view text, bool keep) {
        if (text.empty())
            return kNoText;
        if (const std::optional<std::uint32_t> id = pool.Find(text))
            return pooled(*id);
        cells.texts.push_back(keep ? std::string_view(kept->emplace_back(text)) : text);
        return std::uint32_t(cells.texts.size() - 1);
    };
    for (std::size_t c = 0; c < cells.columns; ++c)
        cells.cells[c] = other(header[0][c], true);

    // A date's text meets a pooled one only if the pool holds a text of the
    // date's form: without one, no look-up per distinct date.
    bool poolHasDates = false;
    for (std::uint32_t id = 1; id < pool.Size() && !poolHasDates; ++id)
        poolHasDates = LooksLikePackedDate(pool.Text(id));
    auto dateText = [&](std::int32_t packed) {
        char text[10];
        WritePackedDate(packed, text);
        const std::string_view view(text, sizeof text);
        if (poolHasDates)
            return other(view, true);
        cells.texts.push_back(kept->emplace_back(view));
        return std::uint32_t(cells.texts.size() - 1);
    };
    // Calendar dates by day in a flat table over the table's years, any
    // other yyyymmdd (a month 13, a day 32) and a span of years too wide for
    // the table in a map.
    auto oddDate
        = [](const Occasion& o) { return (o.flags & Occasion::kOddDate) != 0 && !o.RealDate(); };
    // The table's rows stand in date order: its first and last dates give
    // the years (a date outside them still finds its text, in the map).
    int firstYear = INT_MAX, lastYear = INT_MIN;
    for (const Occasion& o : occasions.rows)
        if (!oddDate(o)) {
            firstYear = o.date / 10000;
            break;
        }
    for (auto o = occasions.rows.rbegin(); o != occasions.rows.rend(); ++o)
        if (!oddDate(*o)) {
            lastYear = o->date / 10000;
            break;
        }
    constexpr int kDaysOfYear = 12 * 31;
    constexpr int kMostTableYears = 400;
    if (firstYear <= lastYear && lastYear - firstYear >= kMostTableYears)
        firstYear = INT_MAX, lastYear = INT_MIN;
    std::vector<std::uint32_t> dayIndex(
        firstYear <= lastYear ? std::size_t(lastYear - firstYear + 1) * kDaysOfYear : 0, kUnseen);
    std::unordered_map<std::int32_t, std::uint32_t> otherDateIndex;
    // Rows of one date mostly come together.
    std::int32_t lastDate = -1;
    std::uint32_t lastDateIndex = kNoText;
    auto indexOfDate = [&](std::int32_t packed) {
        const int year = packed / 10000, month = packed / 100 % 100, day = packed % 100;
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= firstYear
            && year <= lastYear) {
            std::uint32_t& index = dayIndex[std::size_t(
                (year - firstYear) * kDaysOfYear + (month - 1) * 31 + day - 1)];
            if (index == kUnseen)
                index = dateText(packed);
            return index;
        }
        auto [found, added] = otherDateIndex.try_emplace(packed, kNoText);
        if (added)
            found->second = dateText(packed);
        return found->second;
    };
    auto date = [&](std::int32_t packed) {
        if (packed != lastDate) {
            lastDate = packed;
            lastDateIndex = indexOfDate(packed);
        }
        return lastDateIndex;
    };
    std::vector<std::uint32_t> elapsedIndex(std::size_t(UINT16_MAX) + 1, kUnseen);
    auto elapsed = [&](std::int16_t years) {
        std::uint32_t& index = elapsedIndex[std::size_t(years - INT16_MIN)];
        if (index == kUnseen) {
            char text[8];
            const auto written = std::to_chars(text, text + sizeof text, years);
            index = other(std::string_view(text, std::size_t(written.ptr - text)), true);
        }
        return index;
    };

    std::uint32_t* out = cells.cells.data() + cells.columns;
    for (int place : shown) {
        const std::int32_t row = list.OccasionAt(place);
        if (row != ListRows::kEmptyRow && row < occasions.Size()) {
            const Occasion& o = occasions.rows[std::size_t(row)];
            const OddTexts* odd = o.flags & (Occasion::kOddDate | Occasion::kOddElapsed)
                ? occasions.OddOf(o)
                : nullptr;
            out[0] = oddDate(o) ? pooled(odd->date) : date(o.date);
            out[1] = pooled(o.name);
            out[2] = pooled(o.label);
            out[3] = (o.flags & Occasion::kOddElapsed) != 0 ? pooled(odd->elapsed)
                                                            : elapsed(o.elapsed);
        }
        out += cells.columns;
    }
    for (std::uint32_t cell : cells.cells)
        cells.references += cell != kNoText ? 1 : 0;
    return cells;
}

IoResult SaveListWorkbook(const std::string& path, const ListRows& list)
{
    std::deque<std::string> kept;
    return SaveCellsAsWorkbook(path, ListExportCells(list, &kept), kListExportSheetName);
}

bool ListExportFileExists(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

IoResult WriteListExportIfMissing(const std::string& path)
{
    struct stat info
    {
    };
    // lstat: a dangling link is "there" too and is left for the export to report.
    if (::lstat(path.c_str(), &info) == 0)
        return IoResult::Success();
    if (errno != ENOENT)
        return IoResultFromErrno(errno);
    return SaveTableAsWorkbook(path, ListExportHeader(), kListExportSheetName);
}

} // namespace memoran
