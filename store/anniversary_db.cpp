#include "store/anniversary_db.h"

#include "calc/anniversary_generation.h"
#include "calc/occasion_table.h"
#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "core/text.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/record_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace memoran {

std::string DbFilePath(const DataFolder& folder)
{
    return folder.cabinet + kDbFileName;
}

IoResult OpenDbFile(const std::string& path, DbFile* file)
{
    IoResult result = OpenRecordFile(path, &file->bytes);
    if (!result.ok())
        file->bytes.clear();
    file->count = std::int32_t(file->bytes.size() / kDbRecordSize);
    return result;
}

IoResult CountDbRecords(const std::string& path, std::int32_t* count)
{
    std::uint64_t size = 0;
    IoResult result = RegularFileSize(path, &size);
    if (result.code == IoResultFromErrno(ENOENT).code) {
        // OpenDbFile creates it, and reads a file that appeared meanwhile.
        DbFile file;
        result = OpenDbFile(path, &file);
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
    entry.date = DecodeField(FieldBytes(bytes, kDbLayout.date), &fieldOk[0]);
    entry.name = DecodeField(FieldBytes(bytes, kDbLayout.name), &fieldOk[1]);
    entry.label = DecodeField(FieldBytes(bytes, kDbLayout.label), &fieldOk[2]);
    entry.elapsedYears = DecodeField(FieldBytes(bytes, kDbLayout.elapsedYears), &fieldOk[3]);
    entry.iconNumber = GetInt16(bytes + kDbLayout.iconNumber.offset);
    entry.sequence = GetInt32(bytes + kDbLayout.sequence.offset);
    if (ok)
        *ok = fieldOk[0] && fieldOk[1] && fieldOk[2] && fieldOk[3];
    return entry;
}

// `createMissing` false: a missing file stays missing and reads as code 53.
// Read whole (one fstat and one read), never mapped: a file that another
// program cuts short under a mapping would kill the process.
IoResult ReadDbBytes(const std::string& path, DbFile* db, bool createMissing)
{
    IoResult result = createMissing ? OpenDbFile(path, db) : ReadWholeFile(path, &db->bytes);
    if (!result.ok())
        db->bytes.clear();
    db->count = std::int32_t(db->bytes.size() / kDbRecordSize);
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

IoResult ReadDbRecords(
    const std::string& path, std::vector<AnniversaryEntry>* entries, bool* undecodable)
{
    return ReadDbRecordsWhere(
        path, [](std::string_view) { return true; }, entries, undecodable);
}

namespace {

IoResult ReadRecordsWhere(const std::string& path,
    const std::function<bool(std::string_view date)>& keep, std::vector<AnniversaryEntry>* entries,
    bool* undecodable, bool createMissing)
{
    entries->clear();
    DbFile db;
    IoResult result = ReadDbBytes(path, &db, createMissing);
    bool allOk = true;
    for (std::size_t at = 0; at + kDbRecordSize <= db.bytes.size(); at += kDbRecordSize) {
        const char* bytes = db.bytes.data() + at;
        std::string_view raw = FieldBytes(bytes, kDbLayout.date);
        raw = TrimSpaces(raw.substr(0, raw.find('\0')));
        // Code page 932 keeps ASCII as it is: only other bytes need decoding,
        // and the padded form, nearly every record's, is ASCII.
        const bool ascii = IsPaddedDateText(raw) || std::all_of(raw.begin(), raw.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        });
        if (!(ascii ? keep(raw) : keep(DecodeField(FieldBytes(bytes, kDbLayout.date)))))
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

IoResult ReadDbRecordsWhere(const std::string& path,
    const std::function<bool(std::string_view date)>& keep, std::vector<AnniversaryEntry>* entries,
    bool* undecodable)
{
    return ReadRecordsWhere(path, keep, entries, undecodable, true);
}

IoResult ReadExistingDbRecordsWhere(const std::string& path,
    const std::function<bool(std::string_view date)>& keep, std::vector<AnniversaryEntry>* entries,
    bool* undecodable)
{
    return ReadRecordsWhere(path, keep, entries, undecodable, false);
}

void SetUpDbTable(Grid* grid, std::int32_t dbCount)
{
    Grid& table = *grid;
    table.BeginUpdate();
    table.Reset(dbCount + 1, kDbColCount);
    table.SetFixedRows(1);
    table.SetFixedCols(1);
    for (int c = 0; c < kDbColCount; ++c) {
        const DbColumnLook& look = kDbColumnLooks[std::size_t(c)];
        table.SetText(0, c, look.header);
        if (look.width > 0)
            table.SetColWidth(c, look.width);
        table.SetColAlign(c, look.align);
        table.SetColHidden(c, look.hidden);
    }
    table.SetCellAlign(0, 1, 0, kDbColCount - 1, Align::Center);
    table.SetColFormat(kDbColDate, kDateFormat);
    table.SetAllRowHeights(kDbRowHeight);
    table.SetRowHeight(0, kDbHeaderHeight);
    table.EndUpdate();
}

namespace {

// One field's raw bytes decoded.
struct DecodedField
{
    std::uint32_t id = 0; // into the table's texts
    bool ok = true;
    std::int16_t number = 0; // elapsed years: the plain number, when plain
    bool plain = false;
};

// A decoded field per distinct raw bytes: the records of one registration
// stand together and mostly repeat the field of the record before. The
// field's width is fixed, so the compare with the last one is a few loads.
template<std::size_t Width> class FieldMemo
{
public:
    using Decoded = DecodedField;

    // `raw` (Width bytes) must outlive the memo.
    template<class Decode> const Decoded& Get(const char* raw, Decode decode)
    {
        if (m_last != nullptr && std::memcmp(raw, m_last, Width) == 0)
            return *m_lastValue;
        const std::string_view bytes(raw, Width);
        auto [found, added] = m_memo.try_emplace(bytes);
        if (added)
            found->second = decode(bytes);
        m_last = raw;
        m_lastValue = &found->second;
        return found->second;
    }

private:
    std::unordered_map<std::string_view, Decoded> m_memo;
    const char* m_last = nullptr;
    const Decoded* m_lastValue = nullptr;
};

// A date field in the padded form followed by its two spaces, as the
// writer leaves nearly every record: the text without trimming.
bool PaddedDateField(const char* field, std::string_view* date)
{
    if (field[10] != ' ' || field[11] != ' ')
        return false;
    *date = std::string_view(field, 10);
    return IsPaddedDateText(*date);
}

// The records a reader keeps: every one, or those of real dates in a range.
struct DateFilter
{
    bool all = true;
    std::int32_t first = 0; // yyyymmdd
    std::int32_t last = 0;

    // `padded` tells the text is the padded form, which orders as its number.
    bool Keeps(std::string_view date, bool padded) const
    {
        if (all)
            return true;
        if (padded) {
            std::int32_t packed = 0;
            for (char c : date) {
                if (c != '/')
                    packed = packed * 10 + (c - '0');
            }
            return packed >= first && packed <= last && ParseDate(date).has_value();
        }
        const std::optional<Ymd> ymd = ParseDate(date);
        if (!ymd)
            return false;
        const std::int32_t packed = PackedDate(*ymd);
        return packed >= first && packed <= last;
    }
};

// Decodes the file's records that `filter` keeps into the table in file
// order; returns the first record (1-based) holding bytes that are not code
// page 932, 0 for none.
std::size_t DecodeRecords(std::string_view bytes, OccasionTable& table, DateFilter filter = {})
{
    const std::size_t count = bytes.size() / kDbRecordSize;
    table.Clear();
    if (filter.all)
        table.rows.reserve(count);
    FieldMemo<kDbLayout.name.width> names;
    FieldMemo<kDbLayout.label.width> labels;
    FieldMemo<kDbLayout.elapsedYears.width> elapsed;
    auto text = [&](std::string_view raw) {
        DecodedField d;
        const std::string decoded = DecodeField(raw, &d.ok);
        d.id = table.texts.Intern(decoded);
        d.plain = PlainInt16(decoded, &d.number);
        return d;
    };
    std::size_t firstBad = 0;
    std::string dateText;
    for (std::size_t k = 0; k < count; ++k) {
        const char* record = bytes.data() + kDbRecordSize * k;
        bool dateOk = true;
        std::string_view date;
        bool padded = PaddedDateField(record + kDbLayout.date.offset, &date);
        if (!padded) {
            date = FieldBytes(record, kDbLayout.date);
            date = TrimSpaces(date.substr(0, date.find('\0')));
            padded = IsPaddedDateText(date);
        }
        if (!padded) {
            dateText = DecodeField(FieldBytes(record, kDbLayout.date), &dateOk);
            date = dateText;
        }
        if (!filter.Keeps(date, padded))
            continue;
        const auto& name = names.Get(record + kDbLayout.name.offset, text);
        const auto& label = labels.Get(record + kDbLayout.label.offset, text);
        const auto& years = elapsed.Get(record + kDbLayout.elapsedYears.offset, text);
        table.Add(date, name.id, label.id, years.plain, years.number, years.id,
            GetInt16(record + kDbLayout.iconNumber.offset),
            GetInt32(record + kDbLayout.sequence.offset));
        if (firstBad == 0 && !(dateOk && name.ok && label.ok && years.ok))
            firstBad = k + 1;
    }
    return firstBad;
}

// The file's records from occasions given in record order: the real dates'
// occasions, record n with sequence n - 1, gathered in pieces of about
// kPieceBytes for an AtomicFileWriter.
class RecordEncoder
{
public:
    explicit RecordEncoder(const OccasionTable& table)
        : m_table(table)
    {
        m_piece.reserve(kPieceBytes + kDbRecordSize);
    }

    void Add(const Occasion& o)
    {
        if (!o.RealDate())
            return;
        const std::size_t at = m_piece.size();
        m_piece.resize(at + kDbRecordSize);
        char* record = m_piece.data() + at;
        if ((o.flags & Occasion::kOddDate) == 0) {
            WritePackedDate(o.date, record + kDbLayout.date.offset); // ASCII, then the spaces
            std::memset(record + kDbLayout.date.offset + 10, ' ', kDbLayout.date.width - 10);
        } else {
            EncodeField(m_table.WrittenDateText(o, m_buffer), record + kDbLayout.date.offset,
                kDbLayout.date.width);
        }
        PutText(o.name, record + kDbLayout.name.offset);
        PutText(o.label, record + kDbLayout.label.offset);
        PutElapsed(o, record + kDbLayout.elapsedYears.offset);
        PutInt16(record + kDbLayout.iconNumber.offset, o.icon);
        PutInt32(record + kDbLayout.sequence.offset, m_written);
        ++m_written;
    }

    // Writes the piece once it is large enough, or whatever is left (`all`).
    void Flush(AtomicFileWriter* file, bool all)
    {
        if (m_piece.empty() || (!all && m_piece.size() < kPieceBytes))
            return;
        file->Append(m_piece);
        m_piece.clear();
    }

    std::int32_t Written() const { return m_written; }

private:
    static constexpr std::size_t kPieceBytes = std::size_t(1) << 19;
    // Elapsed years 0 to this are encoded once each.
    static constexpr int kCachedElapsed = 512;
    static constexpr std::size_t kTextWidth = kDbLayout.name.width;
    static_assert(kDbLayout.label.width == kTextWidth);

    // Each distinct name and label is encoded once.
    void PutText(std::uint32_t id, char* into)
    {
        if (id >= m_textDone.size()) {
            m_textDone.resize(m_table.texts.Size(), false);
            m_texts.resize(m_table.texts.Size() * kTextWidth);
        }
        char* encoded = m_texts.data() + std::size_t(id) * kTextWidth;
        if (!m_textDone[id]) {
            EncodeField(m_table.texts.Text(id), encoded, kTextWidth);
            m_textDone[id] = true;
        }
        std::memcpy(into, encoded, kTextWidth);
    }

    void PutElapsed(const Occasion& o, char* into)
    {
        constexpr std::size_t width = kDbLayout.elapsedYears.width;
        if ((o.flags & Occasion::kOddElapsed) != 0 || o.elapsed < 0
            || o.elapsed >= kCachedElapsed) {
            EncodeField(m_table.ElapsedText(o, m_buffer), into, width);
            return;
        }
        if (m_elapsedDone.empty()) {
            m_elapsedDone.assign(kCachedElapsed, false);
            m_elapsed.resize(kCachedElapsed * width);
        }
        char* encoded = m_elapsed.data() + std::size_t(o.elapsed) * width;
        if (!m_elapsedDone[std::size_t(o.elapsed)]) {
            EncodeField(m_table.ElapsedText(o, m_buffer), encoded, width);
            m_elapsedDone[std::size_t(o.elapsed)] = true;
        }
        std::memcpy(into, encoded, width);
    }

    const OccasionTable& m_table;
    std::string m_piece;
    std::string m_buffer;
    std::vector<char> m_texts; // kTextWidth bytes per text id
    std::vector<bool> m_textDone;
    std::vector<char> m_elapsed;
    std::vector<bool> m_elapsedDone;
    std::int32_t m_written = 0;
};

// The occasions in record order: the rows themselves when they stand so,
// as a generation leaves them.
std::vector<const Occasion*> InRecordOrder(const OccasionTable& table)
{
    std::vector<const Occasion*> byRecord(table.rows.size(), nullptr);
    for (const Occasion& o : table.rows)
        byRecord[std::size_t(o.record)] = &o;
    return byRecord;
}

bool StandInRecordOrder(const OccasionTable& table)
{
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (table.rows[r].record != std::int32_t(r))
            return false;
    }
    return true;
}

// The list's table from the occasions, in their order.
void FillDbTable(const OccasionTable& occasions, Grid& table)
{
    const std::size_t count = occasions.rows.size();
    std::string numberBytes, dateBytes, elapsedBytes, iconBytes;
    std::vector<std::size_t> numberEnds, elapsedEnds, iconEnds;
    numberEnds.reserve(count);
    elapsedEnds.reserve(count);
    iconEnds.reserve(count);
    dateBytes.reserve(count * 10);
    std::vector<std::size_t> dateEnds;
    dateEnds.reserve(count);
    std::string buffer;
    for (std::size_t r = 0; r < count; ++r) {
        const Occasion& o = occasions.rows[r];
        numberBytes += std::to_string(r + 1);
        numberEnds.push_back(numberBytes.size());
        dateBytes += occasions.DateText(o, buffer);
        dateEnds.push_back(dateBytes.size());
        elapsedBytes += occasions.ElapsedText(o, buffer);
        elapsedEnds.push_back(elapsedBytes.size());
        iconBytes += std::to_string(o.icon);
        iconEnds.push_back(iconBytes.size());
    }
    auto views = [](const std::string& bytes, const std::vector<std::size_t>& ends) {
        std::vector<std::string_view> out;
        out.reserve(ends.size());
        std::size_t start = 0;
        for (std::size_t end : ends) {
            out.emplace_back(bytes.data() + start, end - start);
            start = end;
        }
        return out;
    };
    const std::vector<std::string_view> numbers = views(numberBytes, numberEnds);
    const std::vector<std::string_view> dates = views(dateBytes, dateEnds);
    const std::vector<std::string_view> elapsed = views(elapsedBytes, elapsedEnds);
    const std::vector<std::string_view> icons = views(iconBytes, iconEnds);
    std::vector<std::string_view> pool(occasions.texts.Size());
    for (std::size_t id = 0; id < pool.size(); ++id)
        pool[id] = occasions.texts.Text(std::uint32_t(id));
    std::vector<std::uint32_t> names(count), labels(count);
    for (std::size_t r = 0; r < count; ++r) {
        names[r] = occasions.rows[r].name;
        labels[r] = occasions.rows[r].label;
    }
    const std::array<GridColumnTexts, kDbColCount> columns = {{
        {{}, {}, numbers},
        {{}, {}, dates},
        {pool, names, {}},
        {pool, labels, {}},
        {{}, {}, elapsed},
        {{}, {}, icons},
    }};
    table.SetVisible(false);
    table.BeginUpdate();
    SetUpDbTable(&table, 0);
    table.LoadColumns(1, int(count), columns);
    table.EndUpdate();
    table.SetVisible(true);
}

} // namespace

void ShowOccasionsInTable(AnniversaryDb* db)
{
    FillDbTable(db->occasions, db->table);
    db->tableStale = false;
}

void EnsureOccasionsInTable(AnniversaryDb* db)
{
    if (db->tableStale)
        ShowOccasionsInTable(db);
}

namespace {

void OccasionsChanged(AnniversaryDb* db)
{
    ++db->revision;
    if (db->tableOnDemand)
        db->tableStale = true;
    else
        ShowOccasionsInTable(db);
}

} // namespace

IoResult LoadAnniversaryDb(const std::string& path, AnniversaryDb* db)
{
    DbFile file;
    IoResult result = OpenDbFile(path, &file);
    const std::string_view bytes(file.bytes.data(), std::size_t(file.count) * kDbRecordSize);
    db->dbCount = file.count;
    db->years = YearRange {};
    const std::size_t firstBad = DecodeRecords(bytes, db->occasions);
    // The bytes are decoded: give their memory back before the table grows.
    file = DbFile {};
    db->occasions.SortByDate();
    db->occasions.WidenYears(&db->years.first, &db->years.last);
    OccasionsChanged(db);
    if (result.ok() && firstBad != 0)
        result = UndecodableText(kDbFileName, std::int64_t(firstBad));
    return result;
}

std::vector<AnniversaryEntry> StoredEntriesInDates(
    const OccasionTable& occasions, std::int32_t first, std::int32_t last)
{
    std::vector<const Occasion*> kept;
    occasions.ForEachInDates(
        first, last, [&](int r) { kept.push_back(&occasions.rows[std::size_t(r)]); });
    // The order a read of the file gives, whatever order the rows stand in.
    std::sort(kept.begin(), kept.end(), [](const Occasion* a, const Occasion* b) {
        return a->date != b->date ? a->date < b->date : a->record < b->record;
    });
    auto stored = [](std::string_view text, FieldSpan field) {
        return DecodeField(EncodeField(text, field.width));
    };
    std::vector<AnniversaryEntry> entries;
    entries.reserve(kept.size());
    std::string buffer;
    for (const Occasion* o : kept) {
        AnniversaryEntry& entry = entries.emplace_back();
        entry.date = stored(occasions.WrittenDateText(*o, buffer), kDbLayout.date);
        entry.name = stored(occasions.Name(*o), kDbLayout.name);
        entry.label = stored(occasions.Label(*o), kDbLayout.label);
        entry.elapsedYears = stored(occasions.ElapsedText(*o, buffer), kDbLayout.elapsedYears);
        entry.iconNumber = o->icon;
        entry.sequence = o->sequence;
    }
    return entries;
}

IoResult ReadExistingOccasionsInDates(const std::string& path, std::int32_t first,
    std::int32_t last, OccasionTable* occasions, bool* undecodable)
{
    DbFile file;
    IoResult result = ReadDbBytes(path, &file, false);
    const std::string_view bytes(file.bytes.data(), std::size_t(file.count) * kDbRecordSize);
    const std::size_t firstBad = DecodeRecords(bytes, *occasions, DateFilter {false, first, last});
    occasions->SortByDate();
    *undecodable = firstBad != 0;
    return result;
}

namespace {

// After the records went to `file`: commits it, sorting the occasions
// meanwhile, and keeps the session's state as WriteOccasions says.
IoResult FinishWrite(
    const std::string& path, AnniversaryDb* db, AtomicFileWriter* file, std::int32_t written)
{
    db->occasions.WidenYears(&db->years.first, &db->years.last);
    // The occasions are the new generation either way: the screens show them
    // sorted, as they stand, with no read back. The sort needs no byte of
    // the file, so it runs while the device takes the records.
    std::future<void> sorted = std::async(std::launch::async, [db] { db->occasions.SortByDate(); });
    IoResult result = file->Commit();
    sorted.get();
    if (result.ok()) {
        db->dbCount = written;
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
    OccasionsChanged(db);
    return result;
}

} // namespace

IoResult WriteOccasions(const std::string& path, AnniversaryDb* db)
{
    AtomicFileWriter file(path);
    RecordEncoder encoder(db->occasions);
    if (StandInRecordOrder(db->occasions)) {
        for (const Occasion& o : db->occasions.rows) {
            encoder.Add(o);
            encoder.Flush(&file, false);
        }
    } else {
        for (const Occasion* o : InRecordOrder(db->occasions)) {
            if (o != nullptr) {
                encoder.Add(*o);
                encoder.Flush(&file, false);
            }
        }
    }
    encoder.Flush(&file, true);
    return FinishWrite(path, db, &file, encoder.Written());
}

IoResult WriteAnniversaryTable(const std::string& path, AnniversaryDb* db)
{
    OccasionsFromTable(db->table, &db->occasions);
    return WriteOccasions(path, db);
}

IoResult WriteAnniversaryDb(const std::string& path, const MasterData& master, AnniversaryDb* db)
{
    if (master.unreadable)
        return RefusedOverwrite(kMasterFileName);
    // The records go out while the rest is generated: generation leaves the
    // occasions in record order, and the device need not wait for the end.
    AtomicFileWriter file(path);
    RecordEncoder encoder(db->occasions);
    std::size_t encoded = 0;
    GenerateOccasions(master.table, &db->occasions, [&](int rows) {
        if (!file.ok())
            return;
        for (; encoded < std::size_t(rows); ++encoded)
            encoder.Add(db->occasions.rows[encoded]);
        encoder.Flush(&file, false);
    });
    encoder.Flush(&file, true);
    return FinishWrite(path, db, &file, encoder.Written());
}

} // namespace memoran
