#pragma once

#include "core/file_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memoran {

// "記念日マスタ.dat": 72-byte records, no header. Offsets of one record:
// 0 category (20), 20 name (20), 40 date (12), 52 frequency (12), 64 icon
// number (int16), 66 record number (int32), 70 CR LF; integers little-endian.
inline constexpr char kMasterFileName[] = "記念日マスタ.dat";
inline constexpr std::size_t kMasterRecordSize = 72;

enum MasterColumn : int {
    kMasterColRow = 0,
    kMasterColCategory = 1,
    kMasterColName = 2,
    kMasterColDate = 3,
    kMasterColFrequency = 4,
    kMasterColIcon = 5,
    kMasterColIconNumber = 6,
    kMasterColRecord = 7,
    kMasterColCount = 8,
};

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
};

std::string MasterFilePath();

// Clears the MasterTable and gives it its columns, looks and 200 empty data rows.
void SetUpMasterTable();

// Creates the data folder, reads the master file (creating it empty when
// missing) and sets MasterCount = length / 72; a partial last record does not
// count. After a read failure `file` is empty, MasterCount is 0 and
// MasterUnreadable is set.
IoResult OpenMasterFile(MasterFile* file);

// Record n (1..file.count), fields trimmed. `ok` is false when a text field
// holds bytes that are not code page 932, or n is outside the file; an
// outside n gives an empty record.
MasterRecord ReadMasterRecord(const MasterFile& file, int n, bool* ok = nullptr);

// Fills the MasterTable from the file: row n = record n, then five empty rows.
// A file that cannot be read (an I/O error or undecodable text) is reported,
// leaves an empty table with five rows and sets MasterUnreadable; a clean load
// clears it.
IoResult LoadMasterTable();

// Writes every row with a category as record r (a gap stays 72 zero bytes,
// trailing empty rows are not written) through the atomic writer; only then
// renumbers columns 0 and 7, cuts the table to MasterCount + 5 data rows and
// evens the row heights. On failure file and table stay as they were.
// Refused while MasterUnreadable is set.
IoResult SaveMasterFile();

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
IoResult FillRegistrationLists(RegistrationLists* lists);

} // namespace memoran
