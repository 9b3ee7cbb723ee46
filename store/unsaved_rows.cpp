/*
 * Finds the table rows that differ from the master on disk, keeps them in a state file and puts
 * them into a table again. A row is compared by encoding it as a save would and setting that
 * against the bytes of its record. The snapshot joins the rows with the identity of the master
 * they were typed over. PutBackUnsavedRows writes to the old positions and so needs a table loaded
 * from that same master; AppendUnsavedRows does not, as it drops the record numbers and adds below
 * the last used row.
 */
#include "store/unsaved_rows.h"

#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/state_folder.h"
#include "store/record_file.h"
#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace memoran {

namespace {

constexpr char kHeader[] = "memoraku unsaved rows 1";
constexpr char kMasterTag[] = "master";
constexpr char kRowTag[] = "row";
// Fields of a row line: the tag, the row, the record number and the five texts.
constexpr std::size_t kRowFields = 8;

// A record of zero bytes throughout is a gap on disk. An empty view counts as blank as well.
bool Blank(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// The record as a save would write it, the record number left out: a row
// that a save writes as a gap compares as nothing at all.
std::string SavedForm(const Grid& table, int row, const MasterRowTexts& texts)
{
    if (IsEmptyRow(texts))
        return {};
    std::string record(kMasterRecordSize, '\0');
    // The 0 is a filler for the number field, which is cut out on the next line.
    EncodeMasterRecord(table, row, 0, record.data());
    record.erase(kMasterLayout.recordNumber.offset, kMasterLayout.recordNumber.width);
    return record;
}

// The disk side of the comparison with SavedForm. Both must map a gap to an empty string and cut
// out the same bytes, or unchanged rows would show up as unsaved.
std::string DiskForm(std::string_view record)
{
    if (Blank(record))
        return {};
    std::string form(record);
    form.erase(kMasterLayout.recordNumber.offset, kMasterLayout.recordNumber.width);
    return form;
}

int RecordNumberOf(const Grid& table, int row)
{
    double value = 0;
    // Text that is no number, or one outside 1 to 1e9, means a new row. The upper bound keeps the
    // cast within int, and a fraction is cut off: 2.7 gives 2.
    if (!ParseNumber(table.Text(row, kMasterColRecord), &value) || value < 1 || value > 1e9)
        return 0;
    return int(value);
}

// Searches upwards from the bottom and leaves out row 0. With no used row it returns 0, so the
// caller's "+ 1" gives row 1.
int LastUsedRow(const Grid& table)
{
    for (int r = table.Rows() - 1; r >= 1; --r) {
        if (!IsEmptyRow(RowTexts(table, r)))
            return r;
    }
    return 0;
}

// Appends to `out` without clearing it, so a line can be built up field by field.
void Escape(std::string_view text, std::string* out)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            *out += "\\\\";
            break;
        case '\t':
            *out += "\\t";
            break;
        case '\n':
            *out += "\\n";
            break;
        case '\r':
            *out += "\\r";
            break;
        default:
            *out += c;
        }
    }
}

// Accepts just the four escapes that Escape writes. An unknown one, or a lone backslash at the
// end, fails and with it the parsing of the whole file. Unlike Escape, it clears `out` first.
bool Unescape(std::string_view text, std::string* out)
{
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            *out += '\\';
            break;
        case 't':
            *out += '\t';
            break;
        case 'n':
            *out += '\n';
            break;
        case 'r':
            *out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Empty parts are kept, so a row with blank texts still has its eight fields. The parts are views
// into `line`, whose text must outlive them.
std::vector<std::string_view> Split(std::string_view line, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

template<typename Number> bool ParseWhole(std::string_view text, Number* value, int base = 10)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
    // The number must use up the whole text: "12x" fails, as does a value too large for the type.
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseRow(const std::vector<std::string_view>& fields, UnsavedRow* row)
{
    if (fields.size() != kRowFields || fields[0] != kRowTag)
        return false;
    // Table rows start at 1, while record number 0 is valid and marks a new row.
    if (!ParseWhole(fields[1], &row->row) || row->row < 1
        || !ParseWhole(fields[2], &row->recordNumber) || row->recordNumber < 0)
        return false;
    MasterRowTexts& texts = row->texts;
    return Unescape(fields[3], &texts.category) && Unescape(fields[4], &texts.name)
        && Unescape(fields[5], &texts.date) && Unescape(fields[6], &texts.frequency)
        && Unescape(fields[7], &texts.iconNumber);
}

} // namespace

bool IsEmptyRow(const MasterRowTexts& texts)
{
    // The texts must be truly empty, so a single space counts as content. The icon goes by its
    // number: a text that converts to 0 is no icon.
    return texts.category.empty() && texts.name.empty() && texts.date.empty()
        && texts.frequency.empty() && CellInt16(texts.iconNumber) == 0;
}

std::vector<UnsavedRow> UnsavedRows(const MasterData& master)
{
    const Grid& table = master.table;
    const std::string_view disk = master.onDiskBytes;
    const int records = int(disk.size() / kMasterRecordSize);
    std::vector<UnsavedRow> rows;
    for (int r = 1; r < table.Rows(); ++r) {
        UnsavedRow row {r, RecordNumberOf(table, r), RowTexts(table, r)};
        // A number past the last record on disk has nothing to compare with, so the row is treated
        // as new.
        if (row.recordNumber > records)
            row.recordNumber = 0;
        const std::string saved = SavedForm(table, r, row.texts);
        if (row.recordNumber == 0) {
            // A new row is listed only if a save would write something for it; blank spare rows
            // drop out here.
            if (!saved.empty())
                rows.push_back(std::move(row));
            continue;
        }
        // Record 1 starts at offset 0 and record 3 at twice the record size.
        const std::string_view record
            = disk.substr(kMasterRecordSize * std::size_t(row.recordNumber - 1), kMasterRecordSize);
        // An emptied row has an empty saved form but a filled record on disk, so it is listed and
        // the deletion is kept. An empty row over a gap compares equal.
        if (saved != DiskForm(record))
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<int> AppendUnsavedRows(const std::vector<UnsavedRow>& rows, MasterData* master)
{
    Grid& table = master->table;
    std::vector<int> placed;
    // Counted from the last used row, not the last table row, so blank spare rows are filled
    // first: with row 12 the last one used, the first goes to row 13.
    int next = LastUsedRow(table) + 1;
    table.BeginUpdate();
    for (const UnsavedRow& row : rows) {
        if (IsEmptyRow(row.texts))
            continue;
        // Room is made before the row is written. The row passed is at least the table's last one,
        // so this call does not ask for a shorter table; the call after the loop settles the final
        // length.
        KeepSpareRows(&table, std::max(next, table.Rows() - 1));
        table.SetText(next, kMasterColRow, {});
        // Without a record number UnsavedRows sees the row as new and does not compare it with
        // some other record.
        table.SetText(next, kMasterColRecord, {});
        SetRowTexts(&table, next, row.texts);
        placed.push_back(next++);
    }
    // `next` is one past the last row filled; if nothing was placed, next - 1 is the old last used
    // row.
    KeepSpareRows(&table, next - 1);
    table.SetAllRowHeights(table.RowHeight(1));
    table.EndUpdate();
    return placed;
}

std::vector<int> PutBackUnsavedRows(const std::vector<UnsavedRow>& rows, MasterData* master)
{
    Grid& table = master->table;
    std::vector<int> placed;
    table.BeginUpdate();
    int last = LastUsedRow(table);
    for (const UnsavedRow& row : rows) {
        // A row typed below the end of the freshly loaded table needs the table extended first.
        if (row.row >= table.Rows())
            KeepSpareRows(&table, row.row);
        // A row that has a record number keeps the one the table was loaded with, which is the
        // same because the master version is the same.
        if (row.recordNumber == 0)
            table.SetText(row.row, kMasterColRecord, {});
        // Empty rows are written too, unlike in AppendUnsavedRows: a row the user emptied must
        // overwrite the loaded record, or it would come back.
        SetRowTexts(&table, row.row, row.texts);
        placed.push_back(row.row);
        last = std::max(last, row.row);
    }
    // A row put back empty is not found by LastUsedRow, and loaded rows may lie below those put
    // back, so the larger of the two decides.
    KeepSpareRows(&table, std::max(last, LastUsedRow(table)));
    table.SetAllRowHeights(table.RowHeight(1));
    table.EndUpdate();
    return placed;
}

std::string UnsavedRowsFilePath(const std::string& stateFolder)
{
    return stateFolder + kUnsavedRowsFileName;
}

std::string ComposeUnsavedRows(const UnsavedSnapshot& snapshot)
{
    std::string text = kHeader;
    // Sixteen hex digits and the terminating null. The zero padding matters, because the parser
    // accepts exactly 16 digits: 0x2a becomes 000000000000002a.
    char hash[17];
    std::snprintf(
        hash, sizeof hash, "%016llx", static_cast<unsigned long long>(snapshot.master.hash));
    text += '\n';
    text += kMasterTag;
    text += '\t';
    text += snapshot.master.exists ? '1' : '0';
    text += '\t';
    text += std::to_string(snapshot.master.size);
    text += '\t';
    text += hash;
    text += '\n';
    for (const UnsavedRow& row : snapshot.rows) {
        text += kRowTag;
        text += '\t';
        text += std::to_string(row.row);
        text += '\t';
        text += std::to_string(row.recordNumber);
        // ParseRow reads the texts back by position, so this order must match its fields 3 to 7.
        for (const std::string* field : {&row.texts.category, &row.texts.name, &row.texts.date,
                 &row.texts.frequency, &row.texts.iconNumber}) {
            text += '\t';
            Escape(*field, &text);
        }
        text += '\n';
    }
    return text;
}

bool ParseUnsavedRows(std::string_view text, UnsavedSnapshot* snapshot)
{
    *snapshot = {};
    // Every line ends with its LF: a file cut short lacks the last one.
    if (text.empty() || text.back() != '\n')
        return false;
    // The final LF goes first, or Split would add an empty line that fails as a row.
    text.remove_suffix(1);
    const std::vector<std::string_view> lines = Split(text, '\n');
    // The header and the master line are required; a snapshot without rows is valid.
    if (lines.size() < 2 || lines[0] != kHeader)
        return false;
    // Filled on the side and moved over at the end, so a bad line far down still leaves the
    // caller's snapshot empty.
    UnsavedSnapshot parsed;
    const std::vector<std::string_view> master = Split(lines[1], '\t');
    if (master.size() != 4 || master[0] != kMasterTag || (master[1] != "0" && master[1] != "1")
        || !ParseWhole(master[2], &parsed.master.size) || master[3].size() != 16
        || !ParseWhole(master[3], &parsed.master.hash, 16))
        return false;
    parsed.master.exists = master[1] == "1";
    for (std::size_t i = 2; i < lines.size(); ++i) {
        UnsavedRow row;
        if (!ParseRow(Split(lines[i], '\t'), &row))
            return false;
        parsed.rows.push_back(std::move(row));
    }
    *snapshot = std::move(parsed);
    return true;
}

IoResult WriteUnsavedRows(const std::string& stateFolder, const UnsavedSnapshot& snapshot)
{
    if (IoResult made = EnsureStateFolder(stateFolder); !made.ok())
        return made;
    // The user's own typing: for no other user to read.
    return WriteFileAtomic(UnsavedRowsFilePath(stateFolder), ComposeUnsavedRows(snapshot),
        LinkAtPath::Follow, FileAccess::OwnerOnly);
}

IoResult ReadUnsavedRows(const std::string& stateFolder, UnsavedSnapshot* snapshot, bool* found)
{
    *snapshot = {};
    *found = false;
    const std::string path = UnsavedRowsFilePath(stateFolder);
    std::uint64_t size = 0;
    // Only a missing file becomes success, with `found` still false; other errors go to the
    // caller.
    if (IoResult sized = RegularFileSize(path, &size); !sized.ok())
        return sized.code == IoResultFromErrno(ENOENT).code ? IoResult::Success() : sized;
    *found = true;
    // `found` is already true here, so the caller can tell a file that was refused from none at
    // all. The size is checked before the content is loaded.
    if (size > kUnsavedRowsFileMax)
        return IoResult::Failure(
            IoResultFromErrno(EFBIG).code, std::string(kUnsavedRowsFileName) + " が大きすぎます。");
    std::string text;
    if (IoResult read = ReadWholeFile(path, &text); !read.ok())
        return read;
    if (!ParseUnsavedRows(text, snapshot))
        return IoResult::Failure(IoResultFromErrno(EINVAL).code,
            std::string(kUnsavedRowsFileName) + " の内容が読み取れません。");
    return IoResult::Success();
}

IoResult RemoveUnsavedRows(const std::string& stateFolder)
{
    IoResult removed = RemoveFile(UnsavedRowsFilePath(stateFolder));
    if (removed.code == IoResultFromErrno(ENOENT).code)
        return IoResult::Success();
    return removed;
}

} // namespace memoran
