#pragma once

#include "core/file_error.h"
#include "export/biff8_stream.h"

#include <deque>
#include <string>

namespace memoran {

class ListRows;

// The workbook the list's "エクセル出力" writes, in the data folder.
inline constexpr char kListExportFileName[] = "◆記念日検索出力.xls";
inline constexpr char kListExportSheetName[] = "記念日出力";

struct DataFolder;

// In the DataCabinet folder.
std::string ListExportPath(const DataFolder& folder);

// The header row alone: "記念日", "氏名", "区分", "経過年".
ExportTable ListExportHeader();

// The header, then the date, name, category label and elapsed years of each
// place the list shows, in list order, as workbook cells. Hidden places and
// the running-number and icon columns stay out; the date as the list shows
// it. The names and labels are viewed in the occasion table's pool, each
// distinct one taken once; `kept` holds the texts no pool has (dates,
// elapsed years) and must live as long as the cells.
WorkbookCells ListExportCells(const ListRows& list, std::deque<std::string>* kept);

// ListExportCells of the list as the workbook at `path` (SaveCellsAsWorkbook).
IoResult SaveListWorkbook(const std::string& path, const ListRows& list);

// Whether anything (a dangling link too) is at `path`.
bool ListExportFileExists(const std::string& path);

// The export replaces an existing workbook only, so a first one (header
// only) is written when none is there. An existing file is never touched.
IoResult WriteListExportIfMissing(const std::string& path);

} // namespace memoran
