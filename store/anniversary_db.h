#pragma once

#include "calc/holiday_table.h"
#include "calc/occasion_table.h"
#include "calc/records.h"
#include "calc/table_columns.h"
#include "core/file_error.h"
#include "core/grid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// "記念日データ.dat": 70-byte records, no header, no line ends. Offsets: 0 date
// (12), 12 name (20), 32 label (20), 52 elapsed years (12), 64 icon number
// (int16), 66 sequence (int32, record number - 1); integers little-endian.
inline constexpr char kDbFileName[] = "記念日データ.dat";
inline constexpr std::size_t kDbRecordSize = 70;

// An opened database file: its bytes, read at once, and its record count.
struct DbFile
{
    std::string bytes;
    std::int32_t count = 0;
};

// The years the calendar and the list search can go to: the holiday years,
// widened to the years of the occasions.
struct YearRange
{
    int first = kHolidayFirstYear; // FirstYear
    int last = kHolidayLastYear; // LastYear
};

struct MasterData;

// The occasions as the program holds them.
struct AnniversaryDb
{
    OccasionTable occasions; // sorted by date
    Grid table; // the list's table: the occasions' texts, sorted by date after loading
    std::int32_t dbCount = 0; // DbCount: records in the file
    YearRange years;
    // The program fills the table when the list first needs it: a start or
    // a save needs only the occasions. Off, every load and write fills it.
    bool tableOnDemand = false;
    bool tableStale = false; // the occasions changed since the table was filled
};

struct DataFolder;

std::string DbFilePath(const DataFolder& folder);

// Reads the database file (creating it empty when missing); its count is
// length / 70, a partial last record does not count. After a read failure
// `file` is empty and its count 0: callers must not take that for a missing
// database and regenerate over the file.
IoResult OpenDbFile(const std::string& path, DbFile* file);

// The record count of the database file as OpenDbFile gives it, from the
// file's size alone: start-up needs the count long before the records. A
// missing file is created empty, and a name that is not a regular file or
// cannot be opened fails, both as OpenDbFile does; the count is 0 after a failure.
IoResult CountDbRecords(const std::string& path, std::int32_t* count);

// Record k (1..file.count), text fields trimmed. `ok` is false when a text
// field holds bytes that are not code page 932 (they read as U+FFFD), or k is
// outside the file; an outside k gives an empty entry.
AnniversaryEntry ReadDbRecord(const DbFile& file, int k, bool* ok = nullptr);

// Every record of the file in file order, through ReadDbRecord. The file is
// read as OpenDbFile reads it; `undecodable` (if given) is set when a record
// held bytes that are not code page 932.
IoResult ReadDbRecords(
    const std::string& path, std::vector<AnniversaryEntry>* entries, bool* undecodable = nullptr);

// The records whose trimmed date text `keep` accepts, in file order, read
// as ReadDbRecords reads them. Only the kept records are decoded beyond
// their date, so choosing a few among many costs little more than the read.
IoResult ReadDbRecordsWhere(const std::string& path,
    const std::function<bool(std::string_view date)>& keep, std::vector<AnniversaryEntry>* entries,
    bool* undecodable = nullptr);

// As ReadDbRecordsWhere, for a reader that must leave the data folder as it
// found it: a missing file is not created and fails with code 53.
IoResult ReadExistingDbRecordsWhere(const std::string& path,
    const std::function<bool(std::string_view date)>& keep, std::vector<AnniversaryEntry>* entries,
    bool* undecodable = nullptr);

// Clears the table and sets it to dbCount + 1 rows with the loading headers
// and looks.
void SetUpDbTable(Grid* table, std::int32_t dbCount);

// Decodes the file into the occasions in one pass (the size from fstat, one
// read), sorts them by date; sets dbCount, resets the years to the holiday
// years and widens them by the valid dates, and fills the table, dates
// reformatted as "yyyy/mm/dd" where valid, numbered. Undecodable text is
// reported; its records still load, with U+FFFD in place of the bad bytes.
IoResult LoadAnniversaryDb(const std::string& path, AnniversaryDb* db);

// Writes the occasions with a valid date, in record order (record n,
// sequence n - 1), through the atomic writer, widens the years, sets
// dbCount, then sorts the occasions by date and fills the table from them:
// what was written is used as it stands, never read back. If the write fails
// the old database no longer matches the master: it is deleted so that the
// next start regenerates it, and the failure is reported.
IoResult WriteOccasions(const std::string& path, AnniversaryDb* db);

// WriteOccasions of the table's rows, taken as occasions in row order.
IoResult WriteAnniversaryTable(const std::string& path, AnniversaryDb* db);

// GenerateOccasions, then WriteOccasions. Refused while the master is
// unreadable: its table is not the master, and the database must stay the
// one derived from the file.
IoResult WriteAnniversaryDb(const std::string& path, const MasterData& master, AnniversaryDb* db);

// Refills the table from the occasions, in their order, numbered.
void ShowOccasionsInTable(AnniversaryDb* db);
// ShowOccasionsInTable when the table is stale.
void EnsureOccasionsInTable(AnniversaryDb* db);

} // namespace memoran
