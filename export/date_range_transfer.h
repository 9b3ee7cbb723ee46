#pragma once

#include "calc/records.h"
#include "core/dates.h"
#include "core/file_error.h"
#include "export/biff8_stream.h"

#include <string>
#include <string_view>
#include <vector>

namespace memoran {

class Grid;
struct DataFolder;

// The two layouts of the tools screen's date-range transfer.
enum class TransferLayout {
    BloodPressure, // "血圧記録": every day of the range, the day's event last
    EventList, // "イベント一覧": every occasion of the range, with its base date
};

inline constexpr char kBloodPressureFileName[] = "◆血圧記録出力.xls";
inline constexpr char kEventListFileName[] = "◆イベント出力.xls";
inline constexpr char kTransferSheetName[] = "表示出力";

// The file name of the layout's workbook, and its path in the data folder.
const char* TransferFileName(TransferLayout layout);
std::string TransferPath(const DataFolder& folder, TransferLayout layout);

// The width the layout's table takes on screen, in twips.
int TransferTableWidth(TransferLayout layout);

struct TransferRange
{
    Ymd start {};
    Ymd end {};
};

// January 1 to December 31 of this year, or of next year in December (a
// December transfer is usually made for the coming year).
TransferRange DefaultTransferRange(Ymd today);

// What the typed range boxes hold, after NormalizeInput: both dates and
// start <= end (swapped when typed the other way round), or which box holds
// no date. The start is checked first.
struct TypedRange
{
    enum class Fault { None, Start, End };
    Fault fault = Fault::None;
    TransferRange range;
};
TypedRange ReadTypedRange(std::string_view startText, std::string_view endText);

// The database entries dated within the range (both days included), in
// file order, as ReadDbRecordsWhere reads them. Entries whose date is no
// date are left out.
IoResult ReadTransferEntries(
    const std::string& dbPath, const TransferRange& range, std::vector<AnniversaryEntry>* entries);

// The header row, then one row per day of the range: date, short weekday,
// five empty columns and name + " " + label of the day's event; of several
// entries on one day the last in `entries` order shows. `entries` need not
// be confined to the range.
ExportTable BuildBloodPressureTable(
    const std::vector<AnniversaryEntry>& entries, const TransferRange& range);

// The header row, then one row per entry within the range, sorted by date
// (entries of one day in `entries` order): date, short weekday, name, label,
// base date (the date moved back by the elapsed years, read as their
// leading number; 29 February to 28 February) and the elapsed years as stored.
ExportTable BuildEventListTable(
    const std::vector<AnniversaryEntry>& entries, const TransferRange& range);

// Sets the grid up for the layout: the headers, widths, alignments and
// heights, the date format of the first column, one fixed row and column,
// and `dataRows` empty data rows.
void LayOutTransferTable(TransferLayout layout, int dataRows, Grid* grid);

// LayOutTransferTable with the table's data rows, then the table's texts.
void ShowTransferTable(TransferLayout layout, const ExportTable& table, Grid* grid);

} // namespace memoran
