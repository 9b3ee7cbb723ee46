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

// A decoded field per distinct raw bytes: a family has few labels and one
// name per registration, and the records of one registration stand together
// and mostly repeat the field of the record before. The raw bytes are kept
// (the file's buffer may be refilled), compared with the last ones first,
// else looked up by a hash of them in an open-addressing table.
template<std::size_t Width> class FieldMemo
{
public:
    using Decoded = DecodedField;

    template<class Decode> const Decoded& Get(const char* raw, Decode decode)
    {
        if (m_lastSlot != nullptr && std::memcmp(raw, m_lastSlot->raw.data(), Width) == 0)
            return m_lastSlot->value;
        return Look(raw, decode);
    }

private:
    struct Slot
    {
        std::array<char, Width> raw {};
        Decoded value;
        bool used = false;
    };

    template<class Decode> const Decoded& Look(const char* raw, Decode decode)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        std::size_t at = Hash(raw) & (m_slots.size() - 1);
        while (m_slots[at].used && std::memcmp(raw, m_slots[at].raw.data(), Width) != 0)
            at = (at + 1) & (m_slots.size() - 1);
        Slot& slot = m_slots[at];
        if (!slot.used) {
            std::memcpy(slot.raw.data(), raw, Width);
            slot.value = decode(std::string_view(raw, Width));
            slot.used = true;
            ++m_used;
        }
        m_lastSlot = &slot;
        return slot.value;
    }

    static std::size_t Hash(const char* raw)
    {
        std::uint64_t h = 0;
        std::size_t i = 0;
        for (; i + 8 <= Width; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, raw + i, 8);
            h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
        }
        if (i < Width) {
            std::uint64_t word = 0;
            std::memcpy(&word, raw + i, Width - i);
            h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
        }
        return std::size_t(h ^ (h >> 29));
    }

    void Grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (!slot.used)
                continue;
            std::size_t at = Hash(slot.raw.data()) & (m_slots.size() - 1);
            while (m_slots[at].used)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = slot;
        }
        m_lastSlot = nullptr;
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    const Slot* m_lastSlot = nullptr;
};

// The yyyymmdd of a date field holding "yyyy/mm/dd" and its two spaces, as
// the writer leaves nearly every record; -1 for any other bytes.
std::int32_t PaddedDateField(const char* field)
{
    if (field[4] != '/' || field[7] != '/' || field[10] != ' ' || field[11] != ' ')
        return -1;
    std::int32_t packed = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const unsigned digit = unsigned(static_cast<unsigned char>(field[i])) - unsigned('0');
        if (digit > 9)
            return -1;
        packed = packed * 10 + std::int32_t(digit);
    }
    return packed;
}

// An elapsed years field holding a plain number of up to four digits and
// spaces, as the writer leaves nearly every record: its value, as
// PlainInt16 reads the decoded text; false for any other bytes.
bool PlainYearsField(const char* field, std::int16_t* years)
{
    constexpr std::size_t kWidth = kDbLayout.elapsedYears.width;
    std::size_t digits = 0;
    int value = 0;
    while (digits < 4 && field[digits] >= '0' && field[digits] <= '9')
        value = value * 10 + (field[digits++] - '0');
    if (digits == 0 || (digits > 1 && field[0] == '0'))
        return false; // "07" is no plain number
    for (std::size_t i = digits; i < 4; ++i) {
        if (field[i] != ' ')
            return false;
    }
    static_assert(kWidth == 12);
    constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;
    std::uint64_t tail = 0;
    std::memcpy(&tail, field + 4, sizeof tail);
    if (tail != kSpaces)
        return false;
    *years = std::int16_t(value);
    return true;
}

// The records a reader keeps: every one, or those of real dates in a range.
struct DateFilter
{
    bool all = true;
    std::int32_t first = 0; // yyyymmdd
    std::int32_t last = 0;

    bool KeepsPadded(std::int32_t packed) const
    {
        return all
            || (packed >= first && packed <= last && OccasionTable::IsRealPackedDate(packed));
    }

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
// order, piece by piece as the file is read.
class RecordDecoder
{
public:
    RecordDecoder(OccasionTable& table, DateFilter filter)
        : m_table(table)
        , m_filter(filter)
    {
        table.Clear();
    }

    // Whole records; a partial last record, which only the last piece can
    // end with, does not count.
    void Decode(std::string_view bytes);
    // Records seen so far, kept or not.
    std::size_t Seen() const { return m_seen; }
    // The first record (1-based) holding bytes that are not code page 932, 0 for none.
    std::size_t FirstBad() const { return m_firstBad; }

private:
    DecodedField Text(std::string_view raw)
    {
        DecodedField d;
        const std::string decoded = DecodeField(raw, &d.ok);
        d.id = m_table.texts.Intern(decoded);
        d.plain = PlainInt16(decoded, &d.number);
        return d;
    }

    OccasionTable& m_table;
    DateFilter m_filter;
    FieldMemo<kDbLayout.name.width> m_names;
    FieldMemo<kDbLayout.label.width> m_labels;
    FieldMemo<kDbLayout.elapsedYears.width> m_elapsed;
    std::size_t m_seen = 0;
    std::size_t m_firstBad = 0;
    std::string m_dateText;
};

void RecordDecoder::Decode(std::string_view bytes)
{
    const std::size_t count = bytes.size() / kDbRecordSize;
    OccasionTable& table = m_table;
    auto text = [this](std::string_view raw) { return Text(raw); };
    for (std::size_t k = 0; k < count; ++k) {
        const char* record = bytes.data() + kDbRecordSize * k;
        const std::size_t number = ++m_seen;
        const std::int32_t packed = PaddedDateField(record + kDbLayout.date.offset);
        bool dateOk = true;
        std::string_view date;
        if (packed >= 0) {
            if (!m_filter.KeepsPadded(packed))
                continue;
        } else {
            date = FieldBytes(record, kDbLayout.date);
            date = TrimSpaces(date.substr(0, date.find('\0')));
            const bool padded = IsPaddedDateText(date);
            if (!padded) {
                m_dateText = DecodeField(FieldBytes(record, kDbLayout.date), &dateOk);
                date = m_dateText;
            }
            if (!m_filter.Keeps(date, padded))
                continue;
        }
        const DecodedField& name = m_names.Get(record + kDbLayout.name.offset, text);
        const DecodedField& label = m_labels.Get(record + kDbLayout.label.offset, text);
        const std::int16_t icon = GetInt16(record + kDbLayout.iconNumber.offset);
        const std::int32_t sequence = GetInt32(record + kDbLayout.sequence.offset);
        std::int16_t years = 0;
        bool yearsOk = true;
        bool plain = PlainYearsField(record + kDbLayout.elapsedYears.offset, &years);
        std::uint32_t yearsText = 0;
        if (!plain) {
            const DecodedField& decoded
                = m_elapsed.Get(record + kDbLayout.elapsedYears.offset, text);
            plain = decoded.plain;
            years = decoded.number;
            yearsText = decoded.id;
            yearsOk = decoded.ok;
        }
        if (packed >= 0)
            table.AddPadded(packed, name.id, label.id, plain, years, yearsText, icon, sequence);
        else
            table.Add(date, name.id, label.id, plain, years, yearsText, icon, sequence);
        if (m_firstBad == 0 && !(dateOk && name.ok && label.ok && yearsOk))
            m_firstBad = number;
    }
}

// Records read and decoded at a time: the piece stays in the cache, and
// the file's bytes never stand in memory beside the table they become.
constexpr std::size_t kDbPieceSize = kDbRecordSize * 4096;

// The file's records from occasions given in record order: the real dates'
// occasions, record n with sequence n - 1, gathered in pieces of about
// kPieceBytes for an AtomicFileWriter.
class RecordEncoder
{
public:
    explicit RecordEncoder(const OccasionTable& table)
        : m_table(table)
    {
    }

    void Add(const Occasion& o)
    {
        if (!o.RealDate())
            return;
        // Grown a few times at most, never filled: every byte is written below.
        if (m_used + kDbRecordSize > m_piece.size())
            m_piece.resize(std::max(2 * m_piece.size(), kPieceBytes + kDbRecordSize));
        char* record = m_piece.data() + m_used;
        m_used += kDbRecordSize;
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
        if (m_used == 0 || (!all && m_used < kPieceBytes))
            return;
        file->Append(std::string_view(m_piece.data(), m_used));
        m_used = 0;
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
            m_textDone.resize(m_table.texts.Size(), 0);
            m_texts.resize(m_table.texts.Size() * kTextWidth);
        }
        char* encoded = m_texts.data() + std::size_t(id) * kTextWidth;
        if (!m_textDone[id]) {
            EncodeField(m_table.texts.Text(id), encoded, kTextWidth);
            m_textDone[id] = 1;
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
            m_elapsedDone.assign(kCachedElapsed, 0);
            m_elapsed.resize(kCachedElapsed * width);
        }
        char* encoded = m_elapsed.data() + std::size_t(o.elapsed) * width;
        if (!m_elapsedDone[std::size_t(o.elapsed)]) {
            EncodeField(m_table.ElapsedText(o, m_buffer), encoded, width);
            m_elapsedDone[std::size_t(o.elapsed)] = 1;
        }
        std::memcpy(into, encoded, width);
    }

    const OccasionTable& m_table;
    std::string m_piece;
    std::size_t m_used = 0; // bytes of m_piece that hold records
    std::string m_buffer;
    std::vector<char> m_texts; // kTextWidth bytes per text id
    std::vector<std::uint8_t> m_textDone;
    std::vector<char> m_elapsed;
    std::vector<std::uint8_t> m_elapsedDone;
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
    db->years = YearRange {};
    RecordDecoder decoder(db->occasions, DateFilter {});
    std::uint64_t expected = 0;
    IoResult result = OpenRecordFileInPieces(
        path, kDbPieceSize,
        [&](std::string_view piece) {
            if (decoder.Seen() == 0)
                db->occasions.rows.reserve(std::size_t(expected / kDbRecordSize));
            decoder.Decode(piece);
        },
        &expected);
    // What a failed read gave is no database: nothing of it is shown.
    if (!result.ok())
        db->occasions.Clear();
    db->dbCount = result.ok() ? std::int32_t(decoder.Seen()) : 0;
    db->occasions.SortByDate();
    db->occasions.WidenYears(&db->years.first, &db->years.last);
    OccasionsChanged(db);
    if (result.ok() && decoder.FirstBad() != 0)
        result = UndecodableText(kDbFileName, std::int64_t(decoder.FirstBad()));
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
    RecordDecoder decoder(*occasions, DateFilter {false, first, last});
    const IoResult result = ReadFileInPieces(
        path, kDbPieceSize, [&](std::string_view piece) { decoder.Decode(piece); });
    if (!result.ok())
        occasions->Clear();
    occasions->SortByDate();
    *undecodable = result.ok() && decoder.FirstBad() != 0;
    return result;
}

namespace {

constexpr int kSortAsideRows = 65536;

// After the records went to `file`: commits it, sorting the occasions
// meanwhile, and keeps the session's state as WriteOccasions says.
IoResult FinishWrite(
    const std::string& path, AnniversaryDb* db, AtomicFileWriter* file, std::int32_t written)
{
    db->occasions.WidenYears(&db->years.first, &db->years.last);
    // The occasions are the new generation either way: the screens show them
    // sorted, as they stand, with no read back. The sort needs no byte of
    // the file, so a large one runs while the device takes the records; a
    // small one takes less than starting a thread.
    std::future<void> sorted;
    if (db->occasions.Size() >= kSortAsideRows)
        sorted = std::async(std::launch::async, [db] { db->occasions.SortByDate(); });
    else
        db->occasions.SortByDate();
    IoResult result = file->Commit();
    if (sorted.valid())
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
