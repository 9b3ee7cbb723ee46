#include "export/list_export.h"

#include "calc/table_columns.h"
#include "core/grid.h"
#include "core/data_folder.h"
#include "export/workbook_writer.h"

#include <sys/stat.h>

#include <cerrno>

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

ExportTable ShownRowsForExport(const Grid& list)
{
    ExportTable table = ListExportHeader();
    const std::vector<int>& shown = list.ShownRows();
    table.reserve(shown.size() + 1);
    for (int row : shown) {
        if (row < list.FixedRows())
            continue;
        std::vector<std::string> cells;
        cells.reserve(std::size(kExportedColumns));
        for (int col : kExportedColumns)
            cells.push_back(list.DisplayText(row, col));
        table.push_back(std::move(cells));
    }
    return table;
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
