#include "store/anniversary_db.h"

#include "calc/anniversary_generation.h"
#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/program_folder.h"
#include "core/text.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/record_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>
#include <unordered_map>
#include <deque>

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

// EncodeField that copies the previous bytes while the text stays the same.
class EncodeMemo
{
public:
    explicit EncodeMemo(FieldSpan span)
        : m_span(span)
        , m_bytes(span.width, ' ')
    {
    }

    void Encode(std::string_view text, char* record)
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

// Numbered 1..N in column 0, in the order the rows stand.
void NumberRows(Grid& table)
{
    for (int r = 1; r < table.Rows(); ++r)
        table.SetText(r, kDbColRow, std::to_string(r));
}

// Sorted by date, oldest first, and numbered.
void SortAndNumber(Grid& table)
{
    table.Sort(kDbColDate, SortOrder::Ascending);
    NumberRows(table);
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

namespace {

AnniversaryEntry DecodeDbRecord(const char* bytes, bool* ok)
{
    AnniversaryEntry entry;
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

// The database's bytes for a reader that goes over them once: mapped, or,
// for a missing file, the empty file OpenDbFile creates.
struct DbBytes
{
    MappedFile mapped;
    DbFile created;
    std::string_view bytes;
};

// `createMissing` false: a missing file stays missing and reads as code 53.
IoResult MapDbFile(DbBytes* db, bool createMissing)
{
    IoResult result = MapWholeFile(DbFilePath(), &db->mapped);
    db->bytes = db->mapped.Bytes();
    if (result.code == IoResultFromErrno(ENOENT).code && createMissing) {
        result = OpenDbFile(&db->created);
        db->bytes = db->created.bytes;
    } else if (!result.ok()) {
        db->bytes = {};
    }
    db->bytes = db->bytes.substr(0, db->bytes.size() / kDbRecordSize * kDbRecordSize);
    return result;
}

} // namespace

AnniversaryEntry ReadDbRecord(const DbFile& file, int k, bool* ok)
{
    if (k < 1 || k > file.count) {
        if (ok)
            *ok = false;
        return {};
    }
    return DecodeDbRecord(file.bytes.data() + kDbRecordSize * std::size_t(k - 1), ok);
}

IoResult ReadDbRecords(std::vector<AnniversaryEntry>* entries, bool* undecodable)
{
    return ReadDbRecordsWhere([](std::string_view) { return true; }, entries, undecodable);
}

namespace {

IoResult ReadRecordsWhere(const std::function<bool(std::string_view date)>& keep,
    std::vector<AnniversaryEntry>* entries, bool* undecodable, bool createMissing)
{
    entries->clear();
    DbBytes db;
    IoResult result = MapDbFile(&db, createMissing);
    bool allOk = true;
    for (std::size_t at = 0; at < db.bytes.size(); at += kDbRecordSize) {
        const char* bytes = db.bytes.data() + at;
        std::string_view raw = Field(bytes, kDateField);
        raw = TrimSpaces(raw.substr(0, raw.find('\0')));
        // Code page 932 keeps ASCII as it is: only other bytes need decoding,
        // and the padded form, nearly every record's, is ASCII.
        const bool ascii = IsPaddedDateText(raw) || std::all_of(raw.begin(), raw.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        });
        if (!(ascii ? keep(raw) : keep(DecodeField(Field(bytes, kDateField)))))
            continue;
        bool ok = true;
        entries->push_back(DecodeDbRecord(bytes, &ok));
        allOk = allOk && ok;
    }
    if (undecodable)
        *undecodable = !allOk;
    return result;
}

} // namespace

IoResult ReadDbRecordsWhere(const std::function<bool(std::string_view date)>& keep,
    std::vector<AnniversaryEntry>* entries, bool* undecodable)
{
    return ReadRecordsWhere(keep, entries, undecodable, true);
}

IoResult ReadExistingDbRecordsWhere(const std::function<bool(std::string_view date)>& keep,
    std::vector<AnniversaryEntry>* entries, bool* undecodable)
{
    return ReadRecordsWhere(keep, entries, undecodable, false);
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

namespace {

// Texts that repeat from record to record (names, labels, elapsed years,
// icon numbers), decoded once per distinct field and handed to the table as
// ids into a pool.
class FieldPool
{
public:
    explicit FieldPool(std::size_t expected) { m_ids.reserve(expected); }

    // The id of a field's raw bytes; `ok` is false when they were not code
    // page 932. The bytes must outlive the pool.
    std::uint32_t Id(std::string_view raw, bool* ok)
    {
        // The records of one registration stand together and mostly repeat
        // the field of the record before.
        if (raw.size() == m_last.size() && SameBytes(raw, m_last)) {
            *ok = m_ok[m_lastId];
            return m_lastId;
        }
        auto [found, added] = m_ids.try_emplace(raw, std::uint32_t(m_texts.size()));
        if (added) {
            bool decoded = true;
            m_texts.push_back(DecodeField(raw, &decoded));
            m_ok.push_back(decoded);
        }
        m_last = raw;
        m_lastId = found->second;
        *ok = m_ok[found->second];
        return found->second;
    }

    std::uint32_t Add(std::string text)
    {
        m_texts.push_back(std::move(text));
        m_ok.push_back(true);
        return std::uint32_t(m_texts.size() - 1);
    }

    // Views of the texts, valid while the pool lives and grows no more.
    std::vector<std::string_view> Views() const
    {
        return std::vector<std::string_view>(m_texts.begin(), m_texts.end());
    }

private:
    // Fields are 12 or 20 bytes: fixed-size compares the compiler inlines.
    static bool SameBytes(std::string_view a, std::string_view b)
    {
        if (a.size() == kNameField.width)
            return std::memcmp(a.data(), b.data(), kNameField.width) == 0;
        if (a.size() == kElapsedField.width)
            return std::memcmp(a.data(), b.data(), kElapsedField.width) == 0;
        return a == b;
    }

    std::unordered_map<std::string_view, std::uint32_t> m_ids;
    std::deque<std::string> m_texts; // a deque: views of earlier texts stay valid
    std::vector<bool> m_ok;
    std::string_view m_last;
    std::uint32_t m_lastId = 0;
};

// The yyyymmdd of a zero-padded "yyyy/mm/dd" text.
std::uint32_t PackedDate(std::string_view padded)
{
    std::uint32_t value = 0;
    for (char c : padded) {
        if (c != '/')
            value = value * 10 + std::uint32_t(c - '0');
    }
    return value;
}

// Whether a packed yyyymmdd names a real date (ParseDate's answer for a
// padded text, without parsing it again).
bool IsRealDate(std::uint32_t packed)
{
    const std::chrono::year_month_day date {std::chrono::year(int(packed / 10000)),
        std::chrono::month(packed / 100 % 100), std::chrono::day(packed % 100)};
    return packed / 10000 != 0 && date.ok(); // year 0 is no year anyone writes
}

// Sorts keys of (yyyymmdd << 32 | record) by date, records of one date in
// file order. A family's dates span a few centuries: one counting pass over
// the days beats a sort of the whole keys.
void SortByDate(std::vector<std::uint64_t>& keys)
{
    if (keys.empty())
        return;
    auto day = [](std::uint64_t key, std::uint32_t firstYear) {
        const std::uint32_t packed = std::uint32_t(key >> 32);
        return (packed / 10000 - firstYear) * 372 + (packed / 100 % 100) * 31 + packed % 100;
    };
    std::uint32_t firstYear = UINT32_MAX, lastYear = 0;
    // The day index keeps the order of months 1..12 and days 1..31 only; a
    // padded text such as "2021/44/02" would land past the buckets, or in
    // next year's.
    bool inCalendar = true;
    for (std::uint64_t key : keys) {
        const std::uint32_t packed = std::uint32_t(key >> 32);
        const std::uint32_t year = packed / 10000;
        const std::uint32_t month = packed / 100 % 100;
        const std::uint32_t dayOfMonth = packed % 100;
        inCalendar = inCalendar && month >= 1 && month <= 12 && dayOfMonth >= 1 && dayOfMonth <= 31;
        firstYear = std::min(firstYear, year);
        lastYear = std::max(lastYear, year);
    }
    const std::size_t buckets = std::size_t(lastYear - firstYear + 1) * 372 + 32 * 31;
    // Dates strewn over thousands of years or outside the calendar (a damaged
    // file) take the general sort.
    if (!inCalendar || buckets > 8 * keys.size() + (1u << 20)) {
        std::vector<std::uint64_t> scratch;
        SortPackedKeys(keys, scratch);
        return;
    }
    std::vector<std::uint32_t> starts(buckets + 1, 0);
    for (std::uint64_t key : keys)
        ++starts[day(key, firstYear) + 1];
    for (std::size_t b = 1; b <= buckets; ++b)
        starts[b] += starts[b - 1];
    std::vector<std::uint64_t> sorted(keys.size());
    for (std::uint64_t key : keys)
        sorted[starts[day(key, firstYear)]++] = key;
    keys.swap(sorted);
}

} // namespace

IoResult LoadAnniversaryDb(AnniversaryDb* db)
{
    // The fields are viewed in place until the table has copied them.
    DbBytes file;
    IoResult result = MapDbFile(&file, true);
    const std::string_view fileBytes = file.bytes;
    const std::size_t count = fileBytes.size() / kDbRecordSize;
    db->dbCount = std::int32_t(count);
    db->years = YearRange {};
    Grid& table = db->table;

    // One pass decodes every record into its date text, its pooled fields and
    // a key that sorts it by date, records of one date in file order.
    std::vector<std::string_view> dates(count);
    std::deque<std::string> reformatted; // dates written as "yyyy/m/d" and the like
    FieldPool names(64), labels(256), elapsed(256), icons(32);
    std::unordered_map<std::int16_t, std::uint32_t> iconIds;
    std::vector<std::uint32_t> nameIds(count), labelIds(count), elapsedIds(count),
        iconTextIds(count);
    std::vector<std::uint64_t> keys(count);
    bool allPadded = true;
    std::size_t firstBad = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char* bytes = fileBytes.data() + kDbRecordSize * k;
        bool ok[4] = {true, true, true, true};
        std::string_view date = Field(bytes, kDateField);
        date = TrimSpaces(date.substr(0, date.find('\0')));
        if (!IsPaddedDateText(date)) {
            std::string decoded = DecodeField(Field(bytes, kDateField), &ok[0]);
            if (std::optional<Ymd> ymd = ParseDate(decoded))
                decoded = FormatDate(*ymd);
            date = reformatted.emplace_back(std::move(decoded));
        }
        if (IsPaddedDateText(date)) {
            const std::uint32_t packed = PackedDate(date);
            if (IsRealDate(packed))
                WidenYears(db->years, int(packed / 10000));
            keys[k] = std::uint64_t(packed) << 32 | k;
        } else {
            allPadded = false;
        }
        dates[k] = date;
        nameIds[k] = names.Id(Field(bytes, kNameField), &ok[1]);
        labelIds[k] = labels.Id(Field(bytes, kLabelField), &ok[2]);
        elapsedIds[k] = elapsed.Id(Field(bytes, kElapsedField), &ok[3]);
        const std::int16_t icon = GetInt16(bytes + kIconOffset);
        auto [found, added] = iconIds.try_emplace(icon, 0);
        if (added)
            found->second = icons.Add(std::to_string(icon));
        iconTextIds[k] = found->second;
        if (firstBad == 0 && !(ok[0] && ok[1] && ok[2] && ok[3]))
            firstBad = k + 1;
    }

    // A date that is no padded date sorts by the table's own rules (numbers
    // before texts); such files are rare, and take the table's sort.
    if (allPadded) {
        SortByDate(keys);
    } else {
        for (std::size_t k = 0; k < count; ++k)
            keys[k] = k;
    }

    // Row numbers 1..N as one block of texts, when the rows are in order now.
    std::string numberBytes;
    std::vector<std::string_view> numberColumn;
    if (allPadded) {
        numberBytes.reserve(count * 7);
        std::vector<std::size_t> ends;
        ends.reserve(count);
        for (std::size_t r = 1; r <= count; ++r) {
            numberBytes += std::to_string(r);
            ends.push_back(numberBytes.size());
        }
        numberColumn.reserve(count);
        std::size_t start = 0;
        for (std::size_t end : ends) {
            numberColumn.emplace_back(numberBytes.data() + start, end - start);
            start = end;
        }
    }

    std::vector<std::string_view> dateColumn(count);
    std::vector<std::uint32_t> nameColumn(count), labelColumn(count), elapsedColumn(count),
        iconColumn(count);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t k = std::size_t(keys[r] & 0xFFFFFFFFu);
        dateColumn[r] = dates[k];
        nameColumn[r] = nameIds[k];
        labelColumn[r] = labelIds[k];
        elapsedColumn[r] = elapsedIds[k];
        iconColumn[r] = iconTextIds[k];
    }
    const std::vector<std::string_view> namePool = names.Views();
    const std::vector<std::string_view> labelPool = labels.Views();
    const std::vector<std::string_view> elapsedPool = elapsed.Views();
    const std::vector<std::string_view> iconPool = icons.Views();
    const std::array<GridColumnTexts, kDbColCount> columns = {{
        {{}, {}, numberColumn}, // empty when the table's sort is still to come
        {{}, {}, dateColumn},
        {namePool, nameColumn, {}},
        {labelPool, labelColumn, {}},
        {elapsedPool, elapsedColumn, {}},
        {iconPool, iconColumn, {}},
    }};

    table.SetVisible(false);
    table.BeginUpdate();
    SetUpDbTable(&table, 0);
    table.LoadColumns(1, int(count), columns);
    if (!allPadded)
        SortAndNumber(table);
    table.EndUpdate();
    table.SetVisible(true);
    if (result.ok() && firstBad != 0)
        result = UndecodableText(kDbFileName, std::int64_t(firstBad));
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
        std::string_view date = table.Text(r, kDbColDate);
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
        if (std::string_view text = table.Text(r, kDbColIconNumber); text != iconText) {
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
