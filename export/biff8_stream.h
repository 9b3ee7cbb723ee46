#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// Rows of UTF-8 texts; the first row is the header. Rows may be shorter than
// the widest one: the missing cells are empty.
using ExportTable = std::vector<std::vector<std::string>>;

// A BIFF8 sheet holds at most this many rows, header included.
inline constexpr std::size_t kMaxSheetRows = 65536;
// ... and this many columns.
inline constexpr std::size_t kMaxSheetColumns = 256;
// A BIFF8 string counts its UTF-16 units in 16 bits.
inline constexpr std::size_t kMaxCellUnits = 65535;

// The names of the sheets `dataRows` rows (header not counted) take: the
// first is `sheetName`, each continuation sheet has a number appended
// ("記念日出力2", "記念日出力3", ...). At least one sheet.
std::vector<std::string> WorkbookSheetNames(std::string_view sheetName, std::size_t dataRows);

// A table as a workbook keeps it: each distinct text once, in the order of
// its first cell, and every cell, row by row (the header first), as the index
// of its text or kNoText when empty. The texts are views: whatever holds them
// must outlive the cells.
struct WorkbookCells
{
    static constexpr std::uint32_t kNoText = UINT32_MAX;
    std::vector<std::string_view> texts;
    std::uint32_t references = 0; // cells that are not kNoText
    std::size_t rows = 0; // header included
    std::size_t columns = 0;
    std::vector<std::uint32_t> cells; // rows * columns
};

// The cells of `table`, its texts viewed where the table holds them.
WorkbookCells CellsOfTable(const ExportTable& table);

// The "Workbook" stream of a BIFF8 workbook holding the cells as text cells
// on sheets of WorkbookSheetNames(), each repeating the header row, padded to
// at least 4096 bytes. False (and `stream` empty) when the table is wider
// than kMaxSheetColumns or a text is longer than kMaxCellUnits.
bool ComposeWorkbookStream(
    const WorkbookCells& cells, std::string_view sheetName, std::string* stream);
// The same stream after `lead` zero bytes (room for a container's
// header), with room reserved for `spare`
// bytes more after it (the container's tail), so that neither is copied.
bool ComposeWorkbookStreamAfter(const WorkbookCells& cells, std::string_view sheetName,
    std::size_t lead, std::size_t spare, std::string* stream);
// The same for a table of texts.
bool ComposeWorkbookStream(
    const ExportTable& table, std::string_view sheetName, std::string* stream);

// UTF-8 to UTF-16LE bytes; a malformed sequence becomes U+FFFD.
void AppendUtf16Le(std::string_view utf8, std::string* out);

} // namespace memoran
