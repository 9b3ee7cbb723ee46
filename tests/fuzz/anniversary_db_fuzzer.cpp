// Any bytes as "記念日データ.dat": every reader of it gives the file's
// records, and the loaded table stands in the order the table's own sort gives.
#include "fuzz/fuzz_support.h"

#include "calc/table_columns.h"
#include "store/anniversary_db.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace memoran;

// Writes the input to disk as the database file, then reads it back by four routes: a count, a
// bulk read, an indexed read through an open handle, and the full table load. The record count
// worked out from the input size is the yardstick for all of them. The bulk read's entries and its
// undecodable flag then serve as the reference for the later routes, so it has to run before them.
// A failed check aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzFolder::Get();
    const std::string path = DbFilePath(fuzz::FuzzFolder::Data());
    fuzz::FuzzFolder::WriteFile(path, data, size);
    // Integer division drops a partial record at the end: two whole records plus a few stray bytes
    // must count as 2.
    const int count = int(size / kDbRecordSize);

    // Starting at -1 makes a reader that reports success without setting the count fail, even on
    // an empty file.
    std::int32_t counted = -1;
    FUZZ_CHECK(CountDbRecords(DbFilePath(fuzz::FuzzFolder::Data()), &counted).ok());
    FUZZ_CHECK(counted == count);

    std::vector<AnniversaryEntry> entries;
    bool undecodable = false;
    FUZZ_CHECK(ReadDbRecords(DbFilePath(fuzz::FuzzFolder::Data()), &entries, &undecodable).ok());
    FUZZ_CHECK(int(entries.size()) == count);

    DbFile file;
    FUZZ_CHECK(OpenDbFile(DbFilePath(fuzz::FuzzFolder::Data()), &file).ok());
    FUZZ_CHECK(file.count == count);
    bool anyBad = false;
    // Record numbers start at 1, while the vector starts at 0.
    for (int k = 1; k <= count; ++k) {
        bool ok = true;
        const AnniversaryEntry entry = ReadDbRecord(file, k, &ok);
        anyBad = anyBad || !ok;
        const AnniversaryEntry& mapped = entries[std::size_t(k - 1)];
        FUZZ_CHECK(entry.date == mapped.date && entry.name == mapped.name
            && entry.label == mapped.label && entry.elapsedYears == mapped.elapsedYears
            && entry.iconNumber == mapped.iconNumber && entry.sequence == mapped.sequence);
    }
    FUZZ_CHECK(anyBad == undecodable);

    AnniversaryDb db;
    const IoResult loaded = LoadAnniversaryDb(DbFilePath(fuzz::FuzzFolder::Data()), &db);
    // Undecodable text makes the load report failure, yet the table must still hold every record,
    // so the checks below run either way.
    FUZZ_CHECK(loaded.ok() == !undecodable);
    FUZZ_CHECK(db.dbCount == count);
    FUZZ_CHECK(db.table.Rows() == count + 1);
    FUZZ_CHECK(db.years.first <= db.years.last);

    // Sorting the loaded rows again by date (a stable sort) moves nothing.
    constexpr std::array<int, 5> kColumns
        = {kDbColDate, kDbColName, kDbColLabel, kDbColElapsed, kDbColIconNumber};
    // The row number column is not copied; it is checked against the row's position instead.
    Grid resorted;
    resorted.Reset(count + 1, kDbColCount);
    resorted.SetFixedRows(1);
    for (int r = 1; r <= count; ++r) {
        for (int c : kColumns)
            resorted.SetText(r, c, std::string(db.table.Text(r, c)));
        FUZZ_CHECK(db.table.Text(r, kDbColRow) == std::to_string(r));
    }
    resorted.Sort(kDbColDate, SortOrder::Ascending);
    for (int r = 1; r <= count; ++r) {
        for (int c : kColumns)
            FUZZ_CHECK(resorted.Text(r, c) == db.table.Text(r, c));
    }

    // The same records, whatever their order.
    std::vector<std::string> fileNames, tableNames;
    // Both lists are sorted before comparing, so duplicates count but order does not.
    for (const AnniversaryEntry& entry : entries)
        fileNames.push_back(
            entry.name + '\n' + entry.label + '\n' + std::to_string(entry.iconNumber));
    for (int r = 1; r <= count; ++r) {
        tableNames.push_back(std::string(db.table.Text(r, kDbColName)) + '\n'
            + std::string(db.table.Text(r, kDbColLabel)) + '\n'
            + std::string(db.table.Text(r, kDbColIconNumber)));
    }
    std::sort(fileNames.begin(), fileNames.end());
    std::sort(tableNames.begin(), tableNames.end());
    FUZZ_CHECK(fileNames == tableNames);
    return 0;
}
