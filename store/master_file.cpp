/*
 * Reads and writes the master file, a run of fixed-size records, and keeps it in a grid where row
 * n is record n and row 0 the header. Loading goes from OpenMasterFile through ReadMasterRecord
 * into the table; saving encodes the rows with EncodeMasterRecord and replaces the file in one
 * atomic write. MasterData carries the state between the two: `unreadable` blocks a save, and the
 * identity noted at the last load or save lets CheckMasterOnDisk see that the file has changed
 * since. The same records also supply the names for the registration lists.
 */
#include "store/master_file.h"

#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/cp932.h"
#include "store/record_file.h"

#include <algorithm>
#include <array>
#include <utility>

namespace memoran {

namespace {

constexpr int kSetUpDataRows = 200;
// Empty rows kept below the last record.
constexpr int kSpareRows = 5;
constexpr int kHeaderHeight = 300;
constexpr int kDataRowHeight = 1000;
// Near white: the icon cell's text must not show over its picture.
constexpr Color kIconTextColor = Rgb(250, 250, 250);

struct ColumnLook
{
    const char* header;
    int width;
    Align align;
    bool hidden;
    bool typed; // the user types into it; the other columns are filled by panels
};

// SetUpMasterTable indexes this by column number, so the entries must stand in the order of the
// kMasterCol constants. An entry left out would leave a null header at the end.
constexpr std::array<ColumnLook, kMasterColCount> kColumns = {{
    {"", 600, Align::Right, false, false},
    {"記念日区分", 1500, Align::Left, false, true},
    {"氏名", 1700, Align::Left, false, true},
    {"日付", 1700, Align::Left, false, true},
    {"頻度", 1500, Align::Center, false, false},
    {"アイコン", 1200, Align::Left, false, false},
    {"アイコン番号", 500, Align::Left, true, false},
    {"Rec", 500, Align::Left, true, false},
}};

const std::array<const char*, 4> kCategoryChoices = {"誕生日", "結婚", "逝去", "手入力"};
const std::array<const char*, 3> kFrequencyChoices = {"自動計算", "毎年", "単独"};
// Both ends are listed, which makes 120 years.
constexpr int kFirstListedYear = 1901;
constexpr int kLastListedYear = 2020;

// The icon column's picture sits centred, its text invisible, on every data row.
void StyleIconColumn(Grid& table, int firstRow, int lastRow)
{
    // SetDataRows passes an empty range when the table shrinks or keeps its size: from 18 rows to
    // 10 it asks for rows 18 to 9.
    if (firstRow > lastRow)
        return;
    table.ModifyStyle(firstRow, kMasterColIcon, lastRow, kMasterColIcon, [](CellStyle& style) {
        style.pictureAlign = Align::Center;
        style.fore = kIconTextColor;
    });
}

// A number outside the icon range sets picture 0, while the hidden icon number cell keeps its
// text.
void ShowIcon(Grid& table, int row, int iconNumber)
{
    table.SetPicture(
        row, kMasterColIcon, iconNumber >= kFirstIcon && iconNumber <= kLastIcon ? iconNumber : 0);
}

// `dataRows` leaves out the header: 17 data rows make a table of 18. Only the rows added here are
// styled, and never row 0, even if the table had no rows before.
void SetDataRows(Grid& table, int dataRows)
{
    int oldRows = table.Rows();
    table.SetRows(dataRows + 1);
    StyleIconColumn(table, std::max(oldRows, 1), table.Rows() - 1);
}

} // namespace

std::string MasterFilePath(const DataFolder& folder)
{
    return folder.cabinet + kMasterFileName;
}

void SetUpMasterTable(Grid* grid)
{
    Grid& table = *grid;
    table.BeginUpdate();
    table.Reset(kSetUpDataRows + 1, kMasterColCount);
    table.SetFixedRows(1);
    table.SetFixedCols(1);
    for (int c = 0; c < kMasterColCount; ++c) {
        const ColumnLook& look = kColumns[std::size_t(c)];
        table.SetText(0, c, look.header);
        table.SetColWidth(c, look.width);
        table.SetColAlign(c, look.align);
        table.SetColHidden(c, look.hidden);
        table.SetColEditable(c, look.typed);
    }
    table.SetCellAlign(0, 1, 0, kMasterColCount - 1, Align::Center);
    table.SetColFormat(kMasterColDate, kDateFormat);
    table.SetAllRowHeights(kDataRowHeight);
    // Has to follow the call for all rows, which would replace the header's own height.
    table.SetRowHeight(0, kHeaderHeight);
    StyleIconColumn(table, 1, kSetUpDataRows);
    table.SetEditable(true);
    table.EndUpdate();
}

// After a failure the file is left with no bytes, a count of 0 and an empty identity, so loops
// over its records do nothing.
IoResult OpenMasterFile(const std::string& path, MasterFile* file)
{
    MakeFolderPath(SplitPath(path).folder);
    IoResult result = OpenRecordFile(path, &file->bytes);
    // Taken for empty, it would get the first-start sample over it.
    if (result.ok() && !file->bytes.empty() && file->bytes.size() < kMasterRecordSize)
        result = NoWholeRecord(kMasterFileName, file->bytes.size(), kMasterRecordSize);
    if (!result.ok())
        file->bytes.clear();
    // Rounds down: a tail shorter than a record after the last whole one stays in `bytes` but is
    // not counted.
    file->count = std::int32_t(file->bytes.size() / kMasterRecordSize);
    file->identity = result.ok() ? IdentityOf(path, file->bytes) : FileIdentity {};
    return result;
}

// Records count from 1. A number out of range gives an empty record and a false `ok`. Undecodable
// text also makes `ok` false, but then the record is still filled, with replacement characters in
// the text.
MasterRecord ReadMasterRecord(const MasterFile& file, int n, bool* ok)
{
    MasterRecord record;
    if (n < 1 || n > file.count) {
        if (ok)
            *ok = false;
        return record;
    }
    const char* bytes = file.bytes.data() + kMasterRecordSize * std::size_t(n - 1);
    bool fieldOk[4] = {};
    record.category = DecodeField(FieldBytes(bytes, kMasterLayout.category), &fieldOk[0]);
    record.name = DecodeField(FieldBytes(bytes, kMasterLayout.name), &fieldOk[1]);
    record.date = DecodeField(FieldBytes(bytes, kMasterLayout.date), &fieldOk[2]);
    record.frequency = DecodeField(FieldBytes(bytes, kMasterLayout.frequency), &fieldOk[3]);
    // The two numbers are taken as stored; `ok` judges the text fields only.
    record.iconNumber = GetInt16(bytes + kMasterLayout.iconNumber.offset);
    record.recordNumber = GetInt32(bytes + kMasterLayout.recordNumber.offset);
    if (ok)
        *ok = fieldOk[0] && fieldOk[1] && fieldOk[2] && fieldOk[3];
    return record;
}

IoResult LoadMasterTable(const std::string& path, MasterData* master)
{
    MasterFile file;
    IoResult opened = OpenMasterFile(path, &file);
    return FillMasterTable(file, std::move(opened), master);
}

// Takes a file that is already open, with the result of opening it, so that one read can serve
// both this table and FillRegistrationLists.
IoResult FillMasterTable(const MasterFile& file, IoResult opened, MasterData* master)
{
    Grid& table = master->table;
    SetUpMasterTable(&table);
    IoResult result = std::move(opened);
    master->count = result.ok() ? file.count : 0;

    // All records are decoded before the first one is shown: if record 7 of 10 is bad, the six
    // before it do not appear either.
    std::vector<MasterRecord> records;
    if (result.ok()) {
        records.reserve(std::size_t(file.count));
        for (int n = 1; n <= file.count; ++n) {
            bool ok = true;
            records.push_back(ReadMasterRecord(file, n, &ok));
            if (!ok) {
                result = UndecodableText(kMasterFileName, n);
                break;
            }
        }
    }

    table.BeginUpdate();
    if (!result.ok()) {
        // Nothing of a file that cannot be read reaches the table, so nothing
        // half-read can be saved back; `unreadable` blocks saving at all.
        master->unreadable = true;
        // With this false, CheckMasterOnDisk reports no change and does not look at the file.
        master->onDiskKnown = false;
        SetDataRows(table, kSpareRows);
        table.EndUpdate();
        return result;
    }
    SetDataRows(table, file.count + kSpareRows);
    for (int n = 1; n <= file.count; ++n) {
        MasterRecord& record = records[std::size_t(n - 1)];
        // The number comes from the record's place in the file, not from the record number stored
        // in it.
        std::string number = std::to_string(n);
        table.SetText(n, kMasterColRow, number);
        table.SetText(n, kMasterColRecord, std::move(number));
        table.SetText(n, kMasterColCategory, std::move(record.category));
        table.SetText(n, kMasterColName, std::move(record.name));
        table.SetText(n, kMasterColDate, std::move(record.date));
        table.SetText(n, kMasterColFrequency, std::move(record.frequency));
        table.SetText(n, kMasterColIconNumber, std::to_string(record.iconNumber));
        ShowIcon(table, n, record.iconNumber);
    }
    // Lifts the block that an earlier failed load may have left, and notes the very bytes now
    // shown as the state on disk.
    master->unreadable = false;
    master->onDiskKnown = true;
    master->onDisk = file.identity;
    master->onDiskBytes = file.bytes;
    table.EndUpdate();
    return result;
}

IoResult SaveMasterFile(const std::string& path, MasterData* master)
{
    if (master->unreadable)
        return RefusedOverwrite(kMasterFileName);
    Grid& table = master->table;

    // The category decides whether a row is a record. With categories in rows 1, 2 and 5 the file
    // gets five records, and rows 3 and 4 become gaps.
    int lastRow = 0;
    for (int r = 1; r < table.Rows(); ++r) {
        if (!table.Text(r, kMasterColCategory).empty())
            lastRow = r;
    }
    // Gaps stay zero bytes: they read back as empty rows in their place.
    std::string bytes(kMasterRecordSize * std::size_t(lastRow), '\0');
    for (int r = 1; r <= lastRow; ++r) {
        // Row r goes to place r - 1 with the number r, so loading puts it back in the same row.
        if (!table.Text(r, kMasterColCategory).empty())
            EncodeMasterRecord(table, r, r, bytes.data() + kMasterRecordSize * std::size_t(r - 1));
    }

    MakeFolderPath(SplitPath(path).folder);
    // A failed write returns before `master` changes, so it still describes the file as last
    // loaded or saved.
    if (IoResult written = WriteFileAtomic(path, bytes); !written.ok())
        return written;

    master->count = lastRow;
    master->onDiskKnown = true;
    // Must come before the next line, which moves `bytes` away.
    master->onDisk = IdentityOf(path, bytes);
    master->onDiskBytes = std::move(bytes);
    table.BeginUpdate();
    for (int r = 1; r <= lastRow; ++r) {
        if (table.Text(r, kMasterColCategory).empty())
            continue;
        // Rows typed in since the last load have no number yet; gap rows are passed over.
        std::string number = std::to_string(r);
        table.SetText(r, kMasterColRow, number);
        table.SetText(r, kMasterColRecord, std::move(number));
    }
    SetDataRows(table, lastRow + kSpareRows);
    // Gives the rows just added the height that row 1 has now. Row 1 exists even after saving an
    // empty table, because of the spare rows.
    table.SetAllRowHeights(table.RowHeight(1));
    table.SetRowHeight(0, kHeaderHeight);
    table.EndUpdate();
    return IoResult::Success();
}

// When the file cannot be read, the failure is returned and `changed` stays false, so the result
// has to be checked first.
IoResult CheckMasterOnDisk(const std::string& path, const MasterData& master, bool* changed)
{
    *changed = false;
    if (!master.onDiskKnown)
        return IoResult::Success();
    FileIdentity now;
    if (IoResult read = ReadFileIdentity(path, &now); !read.ok())
        return read;
    *changed = !SameVersion(master.onDisk, now);
    return IoResult::Success();
}

// Fills one record at `record`, which must have room for kMasterRecordSize bytes. Text is cut to
// its field at a character boundary and padded with spaces, and the record closes with CR LF.
void EncodeMasterRecord(const Grid& table, int row, std::int32_t number, char* record)
{
    auto put = [&](FieldSpan span, int col) {
        EncodeField(table.Text(row, col), record + span.offset, span.width);
    };
    put(kMasterLayout.category, kMasterColCategory);
    put(kMasterLayout.name, kMasterColName);
    put(kMasterLayout.date, kMasterColDate);
    put(kMasterLayout.frequency, kMasterColFrequency);
    PutInt16(
        record + kMasterLayout.iconNumber.offset, CellInt16(table.Text(row, kMasterColIconNumber)));
    PutInt32(record + kMasterLayout.recordNumber.offset, number);
    record[kMasterLayout.lineEnd.offset] = '\r';
    record[kMasterLayout.lineEnd.offset + 1] = '\n';
}

// Copies what belongs to the registration itself. The row and record numbers are left out because
// they belong to the place in the table.
MasterRowTexts RowTexts(const Grid& table, int row)
{
    return {std::string(table.Text(row, kMasterColCategory)),
        std::string(table.Text(row, kMasterColName)), std::string(table.Text(row, kMasterColDate)),
        std::string(table.Text(row, kMasterColFrequency)),
        std::string(table.Text(row, kMasterColIconNumber))};
}

void SetRowTexts(Grid* table, int row, const MasterRowTexts& texts)
{
    table->SetText(row, kMasterColCategory, texts.category);
    table->SetText(row, kMasterColName, texts.name);
    table->SetText(row, kMasterColDate, texts.date);
    table->SetText(row, kMasterColFrequency, texts.frequency);
    table->SetText(row, kMasterColIconNumber, texts.iconNumber);
    // The picture is not among the texts, so it is set again from the icon number.
    ShowIcon(*table, row, CellInt16(texts.iconNumber));
}

void KeepSpareRows(Grid* table, int lastRow)
{
    SetDataRows(*table, lastRow + kSpareRows);
}

IoResult FillRegistrationLists(const std::string& masterPath, RegistrationLists* lists)
{
    MasterFile file;
    IoResult opened = OpenMasterFile(masterPath, &file);
    return FillRegistrationLists(file, std::move(opened), lists);
}

// The fixed choices are filled in even when opening failed, so the lists can still be used without
// the names.
IoResult FillRegistrationLists(const MasterFile& file, IoResult opened, RegistrationLists* lists)
{
    *lists = {};
    lists->categories.assign(kCategoryChoices.begin(), kCategoryChoices.end());
    lists->selectedCategory = 0;
    lists->frequencies.assign(kFrequencyChoices.begin(), kFrequencyChoices.end());
    for (int y = kFirstListedYear; y <= kLastListedYear; ++y)
        lists->years.push_back(std::to_string(y));
    for (int m = 1; m <= 12; ++m)
        lists->months.push_back(std::to_string(m));
    // Always 31 days, whatever month is chosen.
    for (int d = 1; d <= 31; ++d)
        lists->days.push_back(std::to_string(d));

    IoResult result = std::move(opened);
    for (int n = 1; n <= file.count; ++n) {
        bool ok = true;
        MasterRecord record = ReadMasterRecord(file, n, &ok);
        // Unlike FillMasterTable, this skips a bad record and goes on; the result names the first
        // one only.
        if (!ok) {
            if (result.ok())
                result = UndecodableText(kMasterFileName, n);
            continue;
        }
        // A gap record or a row without a name offers nothing to choose.
        if (record.name.empty())
            continue;
        lists->names.push_back(std::move(record.name));
    }
    // Names compare whole: one that another holds between "*" marks is a
    // name of its own.
    std::sort(lists->names.begin(), lists->names.end());
    // std::unique drops only equal neighbours, so it relies on the sort: B, A, B becomes A, B, B
    // and then A, B.
    lists->names.erase(std::unique(lists->names.begin(), lists->names.end()), lists->names.end());
    return result;
}

} // namespace memoran
