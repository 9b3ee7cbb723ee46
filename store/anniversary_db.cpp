#include "store/anniversary_db.h"

#include "calc/anniversary_generation.h"
#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/program_folder.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/record_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace memoran {

namespace {

struct FieldSpan
{
    std::size_t offset;
    std::size_t width;
};

constexpr FieldSpan kDateField {0, 12};
constexpr FieldSpan kNameField {12, 20};
constexpr FieldSpan kLabelField {32, 20};
constexpr FieldSpan kElapsedField {52, 12};
constexpr std::size_t kIconOffset = 64;
constexpr std::size_t kSequenceOffset = 66;

constexpr int kHeaderHeight = 350;
constexpr int kDataRowHeight = 400;

struct ColumnLook
{
    const char* header;
    int width; // 0: the grid's default
    Align align;
    bool hidden;
};

constexpr std::array<ColumnLook, kDbColCount> kColumns = {{
    {"", 800, Align::Right, false},
    {"年月日", 1800, Align::Center, false},
    {"氏名", 2500, Align::Left, false},
    {"区分", 2500, Align::Left, false},
    {"経過年", 0, Align::Right, false},
    {"IconNo", 0, Align::Default, true},
}};

std::string_view Field(const char* record, FieldSpan span)
{
    return {record + span.offset, span.width};
}

void WidenYears(YearRange& years, int year)
{
    years.first = std::min(years.first, year);
    years.last = std::max(years.last, year);
}

// DecodeField that reuses the previous text while the bytes stay the same: the
// records of one registration stand together and repeat its name and labels.
class FieldMemo
{
public:
    std::string Decode(std::string_view bytes, bool* ok)
    {
        if (!m_filled || bytes != m_bytes) {
            m_text = DecodeField(bytes, &m_ok);
            m_bytes.assign(bytes);
            m_filled = true;
        }
        *ok = m_ok;
        return m_text;
    }

private:
    std::string m_bytes;
    std::string m_text;
    bool m_ok = true;
    bool m_filled = false;
};

// EncodeField that copies the previous bytes while the text stays the same.
class EncodeMemo
{
public:
    explicit EncodeMemo(FieldSpan span)
        : m_span(span)
        , m_bytes(span.width, ' ')
    {
    }

    void Encode(const std::string& text, char* record)
    {
        if (!m_filled || text != m_text) {
            EncodeField(text, m_bytes.data(), m_bytes.size());
            m_text = text;
            m_filled = true;
        }
        std::memcpy(record + m_span.offset, m_bytes.data(), m_bytes.size());
    }

private:
    FieldSpan m_span;
    std::string m_bytes;
    std::string m_text;
    bool m_filled = false;
};

// Sorted by date, oldest first, and numbered 1..N in column 0.
void SortAndNumber(Grid& table)
{
    table.Sort(kDbColDate, SortOrder::Ascending);
    for (int r = 1; r < table.Rows(); ++r)
        table.SetText(r, kDbColRow, std::to_string(r));
}

} // namespace

std::string DbFilePath()
{
    return DataFolder() + kDbFileName;
}

IoResult OpenDbFile(DbFile* file)
{
    IoResult result = OpenRecordFile(DbFilePath(), &file->bytes);
    if (!result.ok())
        file->bytes.clear();
    file->count = std::int32_t(file->bytes.size() / kDbRecordSize);
    return result;
}

IoResult CountDbRecords(std::int32_t* count)
{
    std::uint64_t size = 0;
    IoResult result = RegularFileSize(DbFilePath(), &size);
    if (result.code == IoResultFromErrno(ENOENT).code) {
        // OpenDbFile creates it, and reads a file that appeared meanwhile.
        DbFile file;
        result = OpenDbFile(&file);
        *count = file.count;
        return result;
    }
    *count = std::int32_t(size / kDbRecordSize);
    return result;
}

AnniversaryEntry ReadDbRecord(const DbFile& file, int k, bool* ok)
{
    AnniversaryEntry entry;
    if (k < 1 || k > file.count) {
        if (ok)
            *ok = false;
        return entry;
    }
    const char* bytes = file.bytes.data() + kDbRecordSize * std::size_t(k - 1);
    bool fieldOk[4] = {};
    entry.date = DecodeField(Field(bytes, kDateField), &fieldOk[0]);
    entry.name = DecodeField(Field(bytes, kNameField), &fieldOk[1]);
    entry.label = DecodeField(Field(bytes, kLabelField), &fieldOk[2]);
    entry.elapsedYears = DecodeField(Field(bytes, kElapsedField), &fieldOk[3]);
    entry.iconNumber = GetInt16(bytes + kIconOffset);
    entry.sequence = GetInt32(bytes + kSequenceOffset);
    if (ok)
        *ok = fieldOk[0] && fieldOk[1] && fieldOk[2] && fieldOk[3];
    return entry;
}

IoResult ReadDbRecords(std::vector<AnniversaryEntry>* entries, bool* undecodable)
{
    entries->clear();
    DbFile file;
    IoResult result = OpenDbFile(&file);
    entries->reserve(std::size_t(file.count));
    bool allOk = true;
    for (int k = 1; k <= file.count; ++k) {
        bool ok = true;
        entries->push_back(ReadDbRecord(file, k, &ok));
        allOk = allOk && ok;
    }
    if (undecodable)
        *undecodable = !allOk;
    return result;
}

void SetUpDbTable(Grid* grid, std::int32_t dbCount)
{
    Grid& table = *grid;
    table.BeginUpdate();
    table.Reset(dbCount + 1, kDbColCount);
    table.SetFixedRows(1);
    table.SetFixedCols(1);
    for (int c = 0; c < kDbColCount; ++c) {
        const ColumnLook& look = kColumns[std::size_t(c)];
        table.SetText(0, c, look.header);
        if (look.width > 0)
            table.SetColWidth(c, look.width);
        table.SetColAlign(c, look.align);
        table.SetColHidden(c, look.hidden);
    }
    table.SetCellAlign(0, 1, 0, kDbColCount - 1, Align::Center);
    table.SetColFormat(kDbColDate, kDateFormat);
    table.SetAllRowHeights(kDataRowHeight);
    table.SetRowHeight(0, kHeaderHeight);
    table.EndUpdate();
}

IoResult LoadAnniversaryDb(AnniversaryDb* db)
{
    DbFile file;
    IoResult result = OpenDbFile(&file);
    db->dbCount = file.count;
    db->years = YearRange {};
    Grid& table = db->table;

    table.SetVisible(false);
    table.BeginUpdate();
    SetUpDbTable(&table, db->dbCount);
    FieldMemo names;
    FieldMemo labels;
    int firstBad = 0;
    for (int k = 1; k <= file.count; ++k) {
        const char* bytes = file.bytes.data() + kDbRecordSize * std::size_t(k - 1);
        bool ok[4] = {};
        std::string date = DecodeField(Field(bytes, kDateField), &ok[0]);
        if (std::optional<Ymd> ymd = ParseDate(date)) {
            WidenYears(db->years, YearOf(*ymd));
            if (!IsPaddedDateText(date))
                date = FormatDate(*ymd);
        }
        table.SetText(k, kDbColDate, std::move(date));
        table.SetText(k, kDbColName, names.Decode(Field(bytes, kNameField), &ok[1]));
        table.SetText(k, kDbColLabel, labels.Decode(Field(bytes, kLabelField), &ok[2]));
        table.SetText(k, kDbColElapsed, DecodeField(Field(bytes, kElapsedField), &ok[3]));
        table.SetText(k, kDbColIconNumber, std::to_string(GetInt16(bytes + kIconOffset)));
        if (firstBad == 0 && !(ok[0] && ok[1] && ok[2] && ok[3]))
            firstBad = k;
    }
    SortAndNumber(table);
    table.EndUpdate();
    table.SetVisible(true);
    if (result.ok() && firstBad != 0)
        result = UndecodableText(kDbFileName, firstBad);
    return result;
}

IoResult WriteAnniversaryTable(AnniversaryDb* db)
{
    Grid& table = db->table;
    table.SetVisible(false);
    table.BeginUpdate();

    std::string bytes(kDbRecordSize * std::size_t(std::max(table.Rows() - 1, 0)), ' ');
    std::int32_t n = 0;
    EncodeMemo names(kNameField);
    EncodeMemo labels(kLabelField);
    std::string iconText;
    std::int16_t icon = 0;
    for (int r = 1; r < table.Rows(); ++r) {
        const std::string& date = table.Text(r, kDbColDate);
        std::optional<Ymd> ymd = ParseDate(date);
        if (!ymd)
            continue;
        WidenYears(db->years, YearOf(*ymd));
        char* record = bytes.data() + kDbRecordSize * std::size_t(n);
        EncodeField(date, record + kDateField.offset, kDateField.width);
        names.Encode(table.Text(r, kDbColName), record);
        labels.Encode(table.Text(r, kDbColLabel), record);
        EncodeField(
            table.Text(r, kDbColElapsed), record + kElapsedField.offset, kElapsedField.width);
        if (const std::string& text = table.Text(r, kDbColIconNumber); text != iconText) {
            iconText = text;
            icon = CellInt16(text);
        }
        PutInt16(record + kIconOffset, icon);
        PutInt32(record + kSequenceOffset, n);
        ++n;
    }
    bytes.resize(kDbRecordSize * std::size_t(n));

    const std::string path = DbFilePath();
    IoResult result = WriteFileAtomic(path, bytes);
    if (result.ok()) {
        db->dbCount = n;
    } else {
        // The old database was generated from the master as it was before: it
        // must not be loaded again. Without it the next start regenerates it.
        IoResult removed = RemoveFile(path);
        if (removed.ok() || removed.code == IoResultFromErrno(ENOENT).code)
            db->dbCount = 0;
        else
            result.description += " (" + std::string(kDbFileName)
                + " を削除できません: " + removed.description + ")";
    }
    // The table is the new generation either way: the screens show it sorted.
    SortAndNumber(table);
    table.EndUpdate();
    table.SetVisible(true);
    return result;
}

IoResult WriteAnniversaryDb(const MasterData& master, AnniversaryDb* db)
{
    if (master.unreadable)
        return RefusedOverwrite(kMasterFileName);
    GenerateAnniversaries(master.table, &db->table);
    return WriteAnniversaryTable(db);
}

} // namespace memoran
