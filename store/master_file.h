#pragma once

#include "calc/table_columns.h"
#include "core/file_error.h"
#include "core/file_identity.h"
#include "core/grid.h"
#include "store/record_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memoran {

// "記念日マスタ.dat": fixed-length records, no header; texts code page 932,
// space-padded; integers little-endian.
inline constexpr char kMasterFileName[] = "記念日マスタ.dat";
struct MasterRecordLayout
{
    FieldSpan category {0, 20};
    FieldSpan name {20, 20};
    FieldSpan date {40, 12};
    FieldSpan frequency {52, 12};
    FieldSpan iconNumber {64, 2}; // int16
    FieldSpan recordNumber {66, 4}; // int32, as stored; the position is what counts
    FieldSpan lineEnd {70, 2}; // CR LF
};
inline constexpr MasterRecordLayout kMasterLayout {};
static_assert(FieldsTile(
    {kMasterLayout.category, kMasterLayout.name, kMasterLayout.date, kMasterLayout.frequency,
        kMasterLayout.iconNumber, kMasterLayout.recordNumber, kMasterLayout.lineEnd}));
inline constexpr std::size_t kMasterRecordSize = kMasterLayout.lineEnd.End(); // 72
// Bytes of the category and of the name field.
inline constexpr std::size_t kMasterTextFieldBytes = kMasterLayout.name.width;
static_assert(kMasterLayout.category.width == kMasterTextFieldBytes);

// Icon numbers the registration screen shows a picture for.
inline constexpr int kFirstIcon = 1;
inline constexpr int kLastIcon = 20;

struct MasterRecord
{
    std::string category;
    std::string name;
    std::string date;
    std::string frequency;
    std::int16_t iconNumber = 0;
    std::int32_t recordNumber = 0; // as stored; the position in the file is what counts
};

// An opened master file: its bytes, read at once, and its record count.
struct MasterFile
{
    std::string bytes;
    std::int32_t count = 0;
    FileIdentity identity; // of the file these bytes were read from
};

// The registrations as the program holds them.
struct MasterData
{
    Grid table; // the MasterTable, as the registration screen edits it
    std::int32_t count = 0; // MasterCount: records in the file
    // The file could not be read: the table is not its content, so it must
    // never be saved over it.
    bool unreadable = false;
    // The file as the table last matched it (loaded or saved): its identity
    // and bytes, for telling a change by another program and the rows not
    // saved yet. `onDiskKnown` is false before the first load.
    bool onDiskKnown = false;
    FileIdentity onDisk;
    std::string onDiskBytes;
};

struct DataFolder;

std::string MasterFilePath(const DataFolder& folder);

// Clears the table and gives it the MasterTable's columns, looks and 200
// empty data rows.
void SetUpMasterTable(Grid* table);

// Creates the data folder and reads the master file (creating it empty when
// missing); its count is length / 72, a partial last record does not count.
// A file of 1 to 71 bytes is a failure, not an empty master. After a read
// failure `file` is empty and its count 0.
IoResult OpenMasterFile(const std::string& path, MasterFile* file);

// Record n (1..file.count), fields trimmed. `ok` is false when a text field
// holds bytes that are not code page 932, or n is outside the file; an
// outside n gives an empty record.
MasterRecord ReadMasterRecord(const MasterFile& file, int n, bool* ok = nullptr);

// Fills the table from the file: row n = record n, then five empty rows; sets
// the count. A file that cannot be read (an I/O error or undecodable text) is
// reported, leaves an empty table with five rows and sets `unreadable`; a
// clean load clears it.
IoResult LoadMasterTable(const std::string& path, MasterData* master);

// LoadMasterTable on a file already opened, `opened` being the outcome of
// its OpenMasterFile: a failed open is reported back as a read failure.
IoResult FillMasterTable(const MasterFile& file, IoResult opened, MasterData* master);

// Writes every row with a category as record r (a gap stays 72 zero bytes,
// trailing empty rows are not written) through the atomic writer; only then
// sets the count, renumbers the row and record columns, cuts the table to
// count + 5 data rows and evens the row heights. On failure file and table
// stay as they were. Refused while `unreadable` is set.
IoResult SaveMasterFile(const std::string& path, MasterData* master);

// Whether the master on disk is still the version the table last matched;
// `changed` stays false before the first load. A file that cannot be read
// now is reported, `changed` then left false.
IoResult CheckMasterOnDisk(const std::string& path, const MasterData& master, bool* changed);

// The 72 bytes that SaveMasterFile writes for row `row` as record `number`.
void EncodeMasterRecord(const Grid& table, int row, std::int32_t number, char* record);

// The cells of one row as the user typed or picked them, the icon number as
// its text; the picture follows the number.
struct MasterRowTexts
{
    std::string category;
    std::string name;
    std::string date;
    std::string frequency;
    std::string iconNumber;

    bool operator==(const MasterRowTexts&) const = default;
};
MasterRowTexts RowTexts(const Grid& table, int row);
void SetRowTexts(Grid* table, int row, const MasterRowTexts& texts);

// Gives the table `lastRow` + 5 data rows (the five for new entries).
void KeepSpareRows(Grid* table, int lastRow);

// Contents of the registration screen's choice lists.
struct RegistrationLists
{
    std::vector<std::string> categories;
    int selectedCategory = 0;
    std::vector<std::string> names; // distinct names of the master file, sorted
    std::vector<std::string> years;
    std::vector<std::string> months;
    std::vector<std::string> days;
    std::vector<std::string> frequencies;
};

// The fixed lists and the names of the master file. A file that cannot be
// read is reported; the names of its readable records are still listed.
IoResult FillRegistrationLists(const std::string& masterPath, RegistrationLists* lists);
// The same from a file already opened, `opened` being the outcome of its
// OpenMasterFile: a failed open lists no names and is reported back.
IoResult FillRegistrationLists(const MasterFile& file, IoResult opened, RegistrationLists* lists);

} // namespace memoran
