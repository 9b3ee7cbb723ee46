#pragma once

#include "core/file_error.h"
#include "export/biff8_stream.h"

#include <string>

namespace memoran {

class Grid;

// The workbook the list's "エクセル出力" writes, in the data folder.
inline constexpr char kListExportFileName[] = "◆記念日検索出力.xls";
inline constexpr char kListExportSheetName[] = "記念日出力";

struct DataFolder;

// In the DataCabinet folder.
std::string ListExportPath(const DataFolder& folder);

// The header row alone: "記念日", "氏名", "区分", "経過年".
ExportTable ListExportHeader();

// The header, then the date, name, category label and elapsed years of each
// row the list shows, in list order. Hidden rows and the running-number and
// icon columns stay out; the date as the list displays it.
ExportTable ShownRowsForExport(const Grid& list);

// Whether anything (a dangling link too) is at `path`.
bool ListExportFileExists(const std::string& path);

// The export replaces an existing workbook only, so a first one (header
// only) is written when none is there. An existing file is never touched.
IoResult WriteListExportIfMissing(const std::string& path);

} // namespace memoran
