#pragma once

#include "core/file_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace memoran {

// "記念日データ.dat": 70-byte records, no header, no line ends. Offsets: 0 date
// (12), 12 name (20), 32 label (20), 52 elapsed years (12), 64 icon number
// (int16), 66 sequence (int32, record number - 1); integers little-endian.
inline constexpr char kDbFileName[] = "記念日データ.dat";
inline constexpr std::size_t kDbRecordSize = 70;

enum DbColumn : int {
    kDbColRow = 0,
    kDbColDate = 1,
    kDbColName = 2,
    kDbColLabel = 3,
    kDbColElapsed = 4,
    kDbColIconNumber = 5,
    kDbColCount = 6,
};

struct AnniversaryEntry
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsedYears;
    std::int16_t iconNumber = 0;
    std::int32_t sequence = 0; // as stored; the position in the file is what counts
};

// An opened database file: its bytes, read at once, and its record count.
struct DbFile
{
    std::string bytes;
    std::int32_t count = 0;
};

std::string DbFilePath();

// Reads the database file (creating it empty when missing) and sets DbCount =
// length / 70; a partial last record does not count. After a read failure
// `file` is empty and DbCount is 0: callers must not take that for a missing
// database and regenerate over the file.
IoResult OpenDbFile(DbFile* file);

// Record k (1..file.count), text fields trimmed. `ok` is false when a text
// field holds bytes that are not code page 932 (they read as U+FFFD), or k is
// outside the file; an outside k gives an empty entry.
AnniversaryEntry ReadDbRecord(const DbFile& file, int k, bool* ok = nullptr);

// Clears the AnniversaryTable and sets it to DbCount + 1 rows with the
// loading headers and looks.
void SetUpDbTable();

// Fills the AnniversaryTable from the file, dates reformatted as "yyyy/mm/dd"
// where valid, sorted by date and numbered; resets FirstYear/LastYear to
// 2011/2035 and widens them by the valid dates. Undecodable text is reported;
// its records still load, with U+FFFD in place of the bad bytes.
IoResult LoadAnniversaryDb();

// Writes the AnniversaryTable's rows with a valid date (record n, sequence
// n - 1) through the atomic writer, widens FirstYear/LastYear, then sorts the
// table by date and numbers it. If the write fails the old database no longer
// matches the master: it is deleted so that the next start regenerates it, and
// the failure is reported.
IoResult WriteAnniversaryTable();

// GenerateAnniversaries, then WriteAnniversaryTable. Refused while the master
// is unreadable: its table is not the master, and the database must stay the
// one derived from the file.
IoResult WriteAnniversaryDb();

} // namespace memoran
