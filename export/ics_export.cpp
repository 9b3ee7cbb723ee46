#include "export/ics_export.h"
#include "export/ics_export_testing.h"
#include "export/ics_lines.h"

#include "calc/anniversary_generation.h"
#include "calc/holiday_table.h"
#include "calc/occasion_table.h"
#include "calc/registration_keys.h"
#include "calc/table_columns.h"
#include "core/wide_hash.h"
#include "core/grid.h"
#include "core/data_folder.h"
#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sched.h>

namespace memoran {

namespace {

constexpr char kProductId[] = "-//Memoraku//記念日カレンダー//JA";
constexpr char kCalendarNameProperty[] = "X-WR-CALNAME";
constexpr char kOccasionCalendarName[] = "記念日カレンダー";
constexpr char kHolidayCalendarName[] = "祝日";
constexpr char kHolidayCategory[] = "祝日";
constexpr char kUidDomain[] = "@memoraku";
constexpr char kHolidayUidKind[] = "holiday";
// Between the fields of a UID's key: a byte no text field holds.
constexpr char kKeySeparator = kKeyFieldSeparator;
// About what one event takes, its description and Japanese texts included.
constexpr std::size_t kEventBytesEstimate = 320;
// Fewer rows than this are not worth a thread.
constexpr int kRowsPerPartAtLeast = 4096;
constexpr int kPartsAtMost = 8;

// The 32 hex digits of the key's hash and the domain.
struct Uid
{
    char text[32 + sizeof kUidDomain];
};

Uid UidOf(std::string_view key)
{
    Uid uid;
    std::memcpy(uid.text, WideHash(key).text, 32);
    std::memcpy(uid.text + 32, kUidDomain, sizeof kUidDomain);
    return uid;
}

// The calendar's own lines around its events.
struct CalendarFrame
{
    std::string head;
    std::string tail;
};

CalendarFrame MakeFrame(const char* calendarName)
{
    CalendarFrame frame;
    std::string scratch;
    frame.head = "BEGIN:VCALENDAR\r\n";
    AppendIcsTextProperty(&frame.head, "PRODID", kProductId, &scratch);
    frame.head += "VERSION:2.0\r\nCALSCALE:GREGORIAN\r\n";
    AppendIcsTextProperty(&frame.head, kCalendarNameProperty, calendarName, &scratch);
    frame.tail = "END:VCALENDAR\r\n";
    return frame;
}

// The lines every event holds alike.
struct SharedLines
{
    std::string begin = "BEGIN:VEVENT\r\n";
    std::string end = "END:VEVENT\r\n";
    std::string stamp;
    // A day of remembrance does not make the user busy.
    std::string transparent = "TRANSP:TRANSPARENT\r\n";
};

SharedLines MakeSharedLines(std::time_t stamp)
{
    SharedLines lines;
    lines.stamp = IcsStampLine(stamp);
    return lines;
}

// What one event is written from; `categoryLine` is IcsCategoriesLine's.
struct EventTexts
{
    const Uid* uid = nullptr;
    Ymd date {};
    std::string_view summary;
    std::string_view categoryLine;
    const std::string* description = nullptr;
};

// One all-day VEVENT, its properties in the order calendar programs have
// always been given them. `scratch` is reused from event to event.
void WriteEvent(
    std::string* out, const SharedLines& shared, const EventTexts& event, std::string* scratch)
{
    out->append(shared.begin);
    AppendIcsTextProperty(out, "UID", event.uid->text, scratch);
    out->append(shared.stamp);
    AppendIcsDateProperty(out, "DTSTART", event.date);
    // The last day of 9999 has no next day to end on: an all-day event
    // without an end lasts its one day.
    AppendIcsDateProperty(out, "DTEND", AddDays(event.date, 1));
    AppendIcsTextProperty(out, "SUMMARY", event.summary, scratch);
    out->append(event.categoryLine);
    out->append(shared.transparent);
    if (event.description != nullptr)
        AppendIcsTextProperty(out, "DESCRIPTION", *event.description, scratch);
    out->append(shared.end);
}

std::string PaddedDate(std::string_view text)
{
    return IsPaddedDateText(text) ? std::string(text) : NormalizeDateText(text);
}

void SetDescription(std::string* text, std::string_view elapsed, const std::string& baseDate,
    std::string_view category)
{
    text->assign("経過年: ");
    text->append(TrimSpaces(elapsed));
    text->append("年\n基準日: ");
    text->append(baseDate);
    text->append(" (");
    text->append(category);
    text->append(")");
}

// What the events of a generated table are made from; read-only while the
// parts are composed. Row r (from 1) is the occasion occasions.rows[r - 1].
struct OccasionSource
{
    const Grid* master = nullptr;
    OccasionTable occasions;
    std::vector<int> masterRows; // by row; [0] unused
    const std::vector<std::string>* registrationKeys = nullptr; // by master row
    std::vector<std::string> baseDates;
    std::vector<std::string> categoryLines; // each distinct category's once
    std::vector<std::uint32_t> categoryLineOf; // by master row
    std::int32_t low = 0; // yyyymmdd
    std::int32_t high = 0;

    int Rows() const { return occasions.Size() + 1; }
    const Occasion& At(int row) const { return occasions.rows[std::size_t(row - 1)]; }
};

Ymd DayOfKey(int key)
{
    return MakeDate(key / 10000, key / 100 % 100, key % 100);
}

// The row's day when the row is exported.
std::optional<Ymd> ExportedDay(const OccasionSource& source, int row)
{
    const Occasion& o = source.At(row);
    if (!o.RealDate() || o.date < source.low || o.date > source.high)
        return std::nullopt;
    return DayOfKey(o.date);
}

// The work of the table cut into runs of rows, one run per part.
class Parts
{
public:
    Parts(int rows, int parts)
        : m_rows(rows)
        , m_parts(std::clamp(parts, 1, std::max(rows, 1)))
    {
    }

    int Count() const { return m_parts; }
    // Runs of `size` things: part p takes [FirstOf(p, size), FirstOf(p + 1, size)).
    int FirstOf(int part, int size) const { return int(std::int64_t(size) * part / m_parts); }
    int FirstRowOf(int part) const { return 1 + FirstOf(part, m_rows); }

    // `work(part)` for every part side by side, the first on this thread;
    // back when all are done.
    template<typename Work> void RunSideBySide(const Work& work) const
    {
        std::vector<std::future<void>> others;
        others.reserve(std::size_t(m_parts - 1));
        for (int part = 1; part < m_parts; ++part)
            others.push_back(std::async(std::launch::async, [&work, part] { work(part); }));
        work(0);
        for (std::future<void>& other : others)
            other.get();
    }

private:
    int m_rows;
    int m_parts;
};

// What composing an event reuses from one event to the next.
struct EventScratch
{
    std::string date;
    std::string elapsed;
    std::string summary;
    std::string key;
    std::string description;
    std::string line;
};

// The event of one exported row; its UID is made from the registration's
// key and the occasion's label and date.
Uid WriteOccasionEvent(const OccasionSource& source, int row, Ymd day, const SharedLines& shared,
    EventScratch* scratch, std::string* out)
{
    const Grid& master = *source.master;
    const OccasionTable& occasions = source.occasions;
    const Occasion& o = source.At(row);
    const std::size_t masterRow = std::size_t(source.masterRows[std::size_t(row)]);
    const std::string_view category = master.Text(int(masterRow), kMasterColCategory);
    const std::string_view label = occasions.Label(o);
    scratch->summary.assign(occasions.Name(o));
    scratch->summary += ' ';
    scratch->summary += label;
    const std::vector<std::string>& keys = *source.registrationKeys;
    if (masterRow < keys.size())
        scratch->key = keys[masterRow];
    else
        scratch->key.clear();
    scratch->key += label;
    scratch->key += kKeySeparator;
    scratch->key += PaddedDate(occasions.DateText(o, scratch->date));
    SetDescription(&scratch->description, occasions.ElapsedText(o, scratch->elapsed),
        source.baseDates[masterRow], category);
    const Uid uid = UidOf(scratch->key);
    WriteEvent(out, shared,
        {&uid, day, scratch->summary, source.categoryLines[source.categoryLineOf[masterRow]],
            &scratch->description},
        &scratch->line);
    return uid;
}

// The events of one part's rows, in row order; `events` about how many.
std::string ComposePart(
    const OccasionSource& source, const SharedLines& shared, const Parts& cut, int part, int events)
{
    std::string bytes;
    bytes.reserve(std::size_t(events) * kEventBytesEstimate);
    EventScratch scratch;
    for (int row = cut.FirstRowOf(part); row < cut.FirstRowOf(part + 1); ++row) {
        if (const std::optional<Ymd> day = ExportedDay(source, row))
            WriteOccasionEvent(source, row, *day, shared, &scratch, &bytes);
    }
    return bytes;
}

// Parts of the table are composed side by side; put together in row order
// they give the same bytes as one pass.
void ComposeEventsInParts(
    const OccasionSource& source, const SharedLines& shared, int parts, CalendarFile* file)
{
    const Parts cut(std::max(source.Rows() - 1, 0), parts);
    std::vector<int> eventsOfPart(std::size_t(cut.Count()), 0);
    for (int part = 0; part < cut.Count(); ++part) {
        for (int row = cut.FirstRowOf(part); row < cut.FirstRowOf(part + 1); ++row)
            eventsOfPart[std::size_t(part)] += ExportedDay(source, row) ? 1 : 0;
        file->eventCount += eventsOfPart[std::size_t(part)];
    }
    if (cut.Count() == 1) {
        file->bytes += ComposePart(source, shared, cut, 0, eventsOfPart[0]);
        return;
    }

    // The file's memory is made ready while the parts compose: touching tens
    // of megabytes of new memory takes about as long as copying into them.
    const std::size_t headSize = file->bytes.size();
    std::future<void> ready = std::async(std::launch::async, [&] {
        file->bytes.resize(headSize + std::size_t(file->eventCount) * kEventBytesEstimate);
    });
    std::vector<std::string> chunks(std::size_t(cut.Count()));
    cut.RunSideBySide([&](int part) {
        chunks[std::size_t(part)]
            = ComposePart(source, shared, cut, part, eventsOfPart[std::size_t(part)]);
    });
    ready.get();

    std::vector<std::size_t> offsets {headSize};
    for (const std::string& chunk : chunks)
        offsets.push_back(offsets.back() + chunk.size());
    if (offsets.back() > file->bytes.size())
        file->bytes.resize(offsets.back());
    cut.RunSideBySide([&](int part) {
        const std::string& chunk = chunks[std::size_t(part)];
        std::memcpy(file->bytes.data() + offsets[std::size_t(part)], chunk.data(), chunk.size());
    });
    file->bytes.resize(offsets.back());
}

// The cores this process may run on: a CPU limit (taskset, a container's
// cpuset) leaves fewer than the machine has.
int UsableCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(CPU_COUNT(&allowed), 1);
    return int(std::max(std::thread::hardware_concurrency(), 1U));
}

int CalendarPartsFor(int rows)
{
    const int cores = UsableCores();
    return std::clamp(rows / kRowsPerPartAtLeast, 1, std::min(cores, kPartsAtMost));
}

void PrepareSource(const Grid& master, const std::vector<std::string>& keys, CalendarRange range,
    OccasionSource* source)
{
    source->master = &master;
    source->low = PackedDate(range.first);
    source->high = PackedDate(range.last);
    // The generation's occasions in the range, in generation order: only
    // the range is generated.
    GenerateOccasionsInDates(
        master, source->low, source->high, &source->occasions, &source->masterRows);
    // The registration part of each UID and the texts of each registration,
    // made once per registration.
    const std::size_t registrations = std::size_t(std::max(master.Rows(), 1));
    source->registrationKeys = &keys;
    source->baseDates.resize(registrations);
    source->categoryLineOf.assign(registrations, 0);
    std::unordered_map<std::string_view, std::uint32_t> lineOfCategory;
    for (int r = 1; r < master.Rows(); ++r) {
        source->baseDates[std::size_t(r)] = PaddedDate(master.Text(r, kMasterColDate));
        const std::string_view category = master.Text(r, kMasterColCategory);
        auto [line, added]
            = lineOfCategory.try_emplace(category, std::uint32_t(source->categoryLines.size()));
        if (added)
            source->categoryLines.push_back(IcsCategoriesLine(category));
        source->categoryLineOf[std::size_t(r)] = line->second;
    }
    if (source->categoryLines.empty())
        source->categoryLines.emplace_back();
}

// One event as a calendar of its own. Its content hash leaves out the
// DTSTAMP, which changes with every composing.
CalendarObject MakeObject(
    const CalendarFrame& frame, const SharedLines& shared, const Uid& uid, std::string event)
{
    CalendarObject object;
    object.uid = uid.text;
    std::string unstamped = event;
    if (const std::size_t at = unstamped.find(shared.stamp); at != std::string::npos)
        unstamped.erase(at, shared.stamp.size());
    object.contentHash = WideHashString(unstamped);
    object.bytes = frame.head + event + frame.tail;
    return object;
}

// The national holidays of the range, in date order, each with its UID.
template<typename Take>
void ForEachHoliday(CalendarRange range, const SharedLines& shared, const Take& take)
{
    const std::string categoryLine = IcsCategoriesLine(kHolidayCategory);
    std::string scratch;
    for (Ymd day = range.first; day <= range.last; day = AddDays(day, 1)) {
        const int year = YearOf(day);
        if (year < kHolidayFirstYear || year > kHolidayLastYear)
            continue;
        const std::string name(TrimSpaces(HolidayText(year, MonthOf(day), DayOf(day))));
        if (name.empty() || name == kSundayMarker)
            continue;
        std::string key = kHolidayUidKind;
        key += kKeySeparator;
        key += FormatDate(day);
        key += kKeySeparator;
        key += name;
        const Uid uid = UidOf(key);
        std::string event;
        WriteEvent(&event, shared, {&uid, day, name, categoryLine, nullptr}, &scratch);
        take(uid, std::move(event));
    }
}

} // namespace

CalendarRange DefaultCalendarRange(Ymd today)
{
    return {today, AddYears(today, 1)};
}

CalendarFile ComposeOccasionCalendar(const Grid& master, CalendarRange range, std::time_t stamp)
{
    return ComposeOccasionCalendarInParts(master, ContentKeys(master), range, stamp, 0);
}

CalendarFile ComposeOccasionCalendar(const Grid& master, const std::vector<std::string>& keys,
    CalendarRange range, std::time_t stamp)
{
    return ComposeOccasionCalendarInParts(master, keys, range, stamp, 0);
}

CalendarFile ComposeOccasionCalendarInParts(
    const Grid& master, CalendarRange range, std::time_t stamp, int parts)
{
    return ComposeOccasionCalendarInParts(master, ContentKeys(master), range, stamp, parts);
}

CalendarFile ComposeOccasionCalendarInParts(const Grid& master,
    const std::vector<std::string>& keys, CalendarRange range, std::time_t stamp, int parts)
{
    OccasionSource source;
    PrepareSource(master, keys, range, &source);
    const SharedLines shared = MakeSharedLines(stamp);
    if (parts <= 0)
        parts = CalendarPartsFor(source.Rows() - 1);
    const CalendarFrame frame = MakeFrame(kOccasionCalendarName);
    CalendarFile file;
    file.bytes = frame.head;
    ComposeEventsInParts(source, shared, parts, &file);
    file.bytes += frame.tail;
    return file;
}

std::vector<CalendarObject> ComposeOccasionObjects(const Grid& master,
    const std::vector<std::string>& keys, CalendarRange range, std::time_t stamp)
{
    OccasionSource source;
    PrepareSource(master, keys, range, &source);
    const SharedLines shared = MakeSharedLines(stamp);
    const CalendarFrame frame = MakeFrame(kOccasionCalendarName);
    EventScratch scratch;
    std::vector<CalendarObject> objects;
    for (int row = 1; row < source.Rows(); ++row) {
        const std::optional<Ymd> day = ExportedDay(source, row);
        if (!day)
            continue;
        std::string event;
        const Uid uid = WriteOccasionEvent(source, row, *day, shared, &scratch, &event);
        objects.push_back(MakeObject(frame, shared, uid, std::move(event)));
    }
    return objects;
}

CalendarFile ComposeHolidayCalendar(CalendarRange range, std::time_t stamp)
{
    const CalendarFrame frame = MakeFrame(kHolidayCalendarName);
    CalendarFile file;
    file.bytes = frame.head;
    const SharedLines shared = MakeSharedLines(stamp);
    ForEachHoliday(range, shared, [&](const Uid&, std::string event) {
        file.bytes += event;
        ++file.eventCount;
    });
    file.bytes += frame.tail;
    return file;
}

std::vector<CalendarObject> ComposeHolidayObjects(CalendarRange range, std::time_t stamp)
{
    const CalendarFrame frame = MakeFrame(kHolidayCalendarName);
    const SharedLines shared = MakeSharedLines(stamp);
    std::vector<CalendarObject> objects;
    ForEachHoliday(range, shared, [&](const Uid& uid, std::string event) {
        objects.push_back(MakeObject(frame, shared, uid, std::move(event)));
    });
    return objects;
}

std::string OccasionCalendarPath(const DataFolder& folder)
{
    return folder.cabinet + kOccasionCalendarFileName;
}

std::string HolidayCalendarPath(const DataFolder& folder)
{
    return folder.cabinet + kHolidayCalendarFileName;
}

} // namespace memoran
