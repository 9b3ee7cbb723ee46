#pragma once

#include "core/file_error.h"
#include "export/biff8_stream.h"

#include <string>
#include <string_view>

namespace memoran {

// Whether the workbook at `path` may be replaced: not while LibreOffice holds
// it open (it leaves ".~lock.<name>#" beside the file), nor when the file is
// read-only (no write permission for us, or no write bit at all, which even
// root should respect). Code 70, "in use", either way. Gnumeric leaves no
// trace of an open file, so a workbook it holds is replaced.
IoResult CheckWorkbookReplaceable(const std::string& path);

// The bytes of a .xls workbook (an OLE2 container holding the BIFF8
// "Workbook" stream of ComposeWorkbookStream) for `table`.
IoResult ComposeWorkbook(const ExportTable& table, std::string_view sheetName, std::string* bytes);

// Writes `table` as a .xls workbook to `path`: one sheet named `sheetName`
// holding every text as a text cell, going on to "<sheetName>2", ... past
// kMaxSheetRows rows, each starting with the header row. The file is replaced
// atomically: a failed write leaves the previous workbook as it was. A
// workbook that cannot be replaced (see CheckWorkbookReplaceable) is left
// alone and the failure returned.
IoResult SaveTableAsWorkbook(
    const std::string& path, const ExportTable& table, std::string_view sheetName);
// The same for a table already in cells; the container is written from
// where it was composed.
IoResult SaveCellsAsWorkbook(
    const std::string& path, const WorkbookCells& cells, std::string_view sheetName);

} // namespace memoran
