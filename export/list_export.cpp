#include "export/list_export.h"

#include "calc/list_rows.h"
#include "calc/table_columns.h"
#include "core/data_folder.h"
#include "export/workbook_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <unordered_map>

namespace memoran {

namespace {

constexpr int kExportedColumns[] = {kDbColDate, kDbColName, kDbColLabel, kDbColElapsed};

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

    std::unordered_map<std::int32_t, std::uint32_t> dateIndex;
    std::int32_t lastDate = -1;
    std::uint32_t lastDateIndex = kNoText;
    auto date = [&](std::int32_t packed) {
        if (packed == lastDate)
            return lastDateIndex;
        auto [found, added] = dateIndex.try_emplace(packed, kNoText);
        if (added) {
            char text[10];
            WritePackedDate(packed, text);
            found->second = other(std::string_view(text, sizeof text), true);
        }
        lastDate = packed;
        lastDateIndex = found->second;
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
            out[0] = (o.flags & Occasion::kOddDate) != 0 && !o.RealDate() ? pooled(odd->date)
                                                                          : date(o.date);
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
