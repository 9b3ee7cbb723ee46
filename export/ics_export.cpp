#include "export/ics_export.h"
#include "export/ics_export_testing.h"

#include "calc/anniversary_generation.h"
#include "calc/holiday_table.h"
#include "calc/occasion_table.h"
#include "calc/registration_keys.h"
#include "calc/table_columns.h"
#include "core/wide_hash.h"
#include "core/grid.h"
#include "core/data_folder.h"
#include "core/text.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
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
// RFC 5545 folds content lines longer than this many octets.
constexpr std::size_t kFoldOctets = 75;
// About what one event takes, its description and Japanese texts included.
constexpr std::size_t kEventBytesEstimate = 320;
// Fewer rows than this are not worth a thread.
constexpr int kRowsPerPartAtLeast = 4096;
constexpr int kPartsAtMost = 8;

struct IcalFree
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, IcalFree>;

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

icaltimetype DateValue(Ymd date)
{
    icaltimetype value = icaltime_null_date();
    value.year = YearOf(date);
    value.month = MonthOf(date);
    value.day = DayOf(date);
    value.is_date = 1;
    return value;
}

// The calendar's own lines around no events: libical writes it, and the
// events go in before its closing line.
struct CalendarFrame
{
    std::string head;
    std::string tail;
};

CalendarFrame MakeFrame(const char* calendarName)
{
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalproperty* name = icalproperty_new_x(calendarName);
    icalproperty_set_x_name(name, kCalendarNameProperty);
    icalcomponent_add_property(calendar.get(), name);
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string whole(text);
    std::free(text);
    const std::string end = "END:VCALENDAR";
    const std::size_t at = whole.rfind(end);
    return {whole.substr(0, at), whole.substr(at)};
}

void AppendProperty(std::string* out, icalproperty* property)
{
    char* text = icalproperty_as_ical_string_r(property);
    out->append(text);
    std::free(text);
}

std::string PropertyLine(icalproperty* property)
{
    std::string line;
    AppendProperty(&line, property);
    return line;
}

struct PropertyFree
{
    void operator()(icalproperty* property) const { icalproperty_free(property); }
};
using Property = std::unique_ptr<icalproperty, PropertyFree>;

struct ValueFree
{
    void operator()(icalvalue* value) const { icalvalue_free(value); }
};
using Value = std::unique_ptr<icalvalue, ValueFree>;

// The lines every event holds alike, made once by libical.
struct SharedLines
{
    std::string begin;
    std::string end;
    std::string stamp;
    std::string transparent;
};

SharedLines MakeSharedLines(std::time_t stamp)
{
    Component event(icalcomponent_new_vevent());
    char* text = icalcomponent_as_ical_string_r(event.get());
    const std::string frame(text);
    std::free(text);
    const std::size_t end = frame.find("END:VEVENT");
    SharedLines lines;
    lines.begin = frame.substr(0, end);
    lines.end = frame.substr(end);
    lines.stamp = PropertyLine(Property(icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                                            stamp, 0, icaltimezone_get_utc_timezone())))
                                   .get());
    // A day of remembrance does not make the user busy.
    lines.transparent
        = PropertyLine(Property(icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT)).get());
    return lines;
}

// An all-day event's first and next day, DTSTART and DTEND.
struct DateLines
{
    std::string start;
    std::string end;
};

// A content line folded as RFC 5545 says: at most 75 octets a line, never
// inside a character, each line after the first starting with a space.
std::string FoldedLine(std::string_view line)
{
    std::string folded;
    std::size_t room = kFoldOctets;
    while (line.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (std::uint8_t(line[cut]) & 0xC0) == 0x80)
            --cut;
        folded.append(line.substr(0, cut));
        folded.append("\r\n ");
        line.remove_prefix(cut);
        room = kFoldOctets - 1;
    }
    folded.append(line);
    folded.append("\r\n");
    return folded;
}

// The category as one CATEGORIES value. libical writes this property's
// value as a list and leaves its commas and semicolons as they are, so a
// category "食事,会;宴" would read as two categories, the second cut at the
// semicolon; its text escaping (\\ \; \, \n) is taken from a value of
// its own instead, and the line folded here.
std::string CategoriesLine(const std::string& category)
{
    Value value(icalvalue_new_text(category.c_str()));
    char* escaped = icalvalue_as_ical_string_r(value.get());
    std::string line = "CATEGORIES:";
    line.append(escaped);
    std::free(escaped);
    return FoldedLine(line);
}

// Writes VEVENTs line by line, every line but CATEGORIES made by libical. A large family's
// 142,000 events repeat most of their lines (the stamp, the dates, a
// registration's summary and category), so a line is made once and its bytes
// reused; only the UID and the description are new for each event. Each kind
// of line has one property whose value is changed from event to event.
//
// A writer may write on another thread than the one that made it, one
// thread at a time: libical counts the lists of every new property in an
// unguarded global, so all properties are made (and freed) by the making
// thread, and writing only changes values.
class EventWriter
{
public:
    explicit EventWriter(const SharedLines& shared)
        : m_shared(shared)
        , m_uid(icalproperty_new_uid(""))
        , m_start(icalproperty_new_dtstart(icaltime_null_date()))
        , m_end(icalproperty_new_dtend(icaltime_null_date()))
        , m_summary(icalproperty_new_summary(""))
        , m_description(icalproperty_new_description(""))
    {
    }

    DateLines LinesFor(Ymd date)
    {
        icalproperty_set_dtstart(m_start.get(), DateValue(date));
        icalproperty_set_dtend(m_end.get(), DateValue(AddDays(date, 1)));
        return {PropertyLine(m_start.get()), PropertyLine(m_end.get())};
    }

    void Write(std::string* out, const Uid& uid, const DateLines& dates, const std::string& summary,
        const std::string& category, const std::string* description)
    {
        out->append(m_shared.begin);
        icalproperty_set_uid(m_uid.get(), uid.text);
        AppendProperty(out, m_uid.get());
        out->append(m_shared.stamp);
        out->append(dates.start);
        out->append(dates.end);
        out->append(Cached(&m_summaries, summary, m_summary.get(), icalproperty_set_summary));
        auto line = m_categories.find(category);
        if (line == m_categories.end())
            line = m_categories.emplace(category, CategoriesLine(category)).first;
        out->append(line->second);
        out->append(m_shared.transparent);
        if (description != nullptr) {
            icalproperty_set_description(m_description.get(), description->c_str());
            AppendProperty(out, m_description.get());
        }
        out->append(m_shared.end);
    }

private:
    static const std::string& Cached(std::unordered_map<std::string, std::string>* lines,
        const std::string& value, icalproperty* property, void (*set)(icalproperty*, const char*))
    {
        auto found = lines->find(value);
        if (found == lines->end()) {
            set(property, value.c_str());
            found = lines->emplace(value, PropertyLine(property)).first;
        }
        return found->second;
    }

    const SharedLines& m_shared;
    Property m_uid;
    Property m_start;
    Property m_end;
    Property m_summary;
    Property m_description;
    std::unordered_map<std::string, std::string> m_summaries;
    std::unordered_map<std::string, std::string> m_categories;
};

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
    std::vector<std::string> registrationKeys;
    std::vector<std::string> baseDates;
    std::vector<std::string> categories;
    std::int32_t low = 0; // yyyymmdd
    std::int32_t high = 0;

    int Rows() const { return occasions.Size() + 1; }
    const Occasion& At(int row) const { return occasions.rows[std::size_t(row - 1)]; }
};

constexpr int kNoDay = -1;

int DayKey(Ymd date)
{
    return PackedDate(date);
}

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

// The days the exported rows go on, and each day's DTSTART and DTEND.
struct Days
{
    std::vector<int> ofRow; // a DayKey, or kNoDay for a row left out
    std::vector<int> eventsOfPart;
    std::vector<int> keys; // ascending, each once
    std::vector<DateLines> lines; // beside keys

    const DateLines& LinesOf(int key) const
    {
        return lines[std::size_t(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin())];
    }
};

// A family's occasions fall on far fewer days than there are events, and a
// part's rows (a run of registrations) on most of them: the lines of a day
// are made once for all parts.
Days FindDays(const OccasionSource& source, const Parts& cut,
    const std::vector<std::unique_ptr<EventWriter>>& writers)
{
    Days days;
    days.ofRow.assign(std::size_t(source.Rows()), kNoDay);
    days.eventsOfPart.assign(std::size_t(cut.Count()), 0);
    std::vector<std::vector<int>> keysOfPart(std::size_t(cut.Count()));
    cut.RunSideBySide([&](int part) {
        std::vector<int>& keys = keysOfPart[std::size_t(part)];
        for (int row = cut.FirstRowOf(part); row < cut.FirstRowOf(part + 1); ++row) {
            if (const std::optional<Ymd> day = ExportedDay(source, row)) {
                days.ofRow[std::size_t(row)] = DayKey(*day);
                keys.push_back(DayKey(*day));
            }
        }
        days.eventsOfPart[std::size_t(part)] = int(keys.size());
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    });
    for (const std::vector<int>& keys : keysOfPart)
        days.keys.insert(days.keys.end(), keys.begin(), keys.end());
    std::sort(days.keys.begin(), days.keys.end());
    days.keys.erase(std::unique(days.keys.begin(), days.keys.end()), days.keys.end());

    days.lines.resize(days.keys.size());
    const int count = int(days.keys.size());
    cut.RunSideBySide([&](int part) {
        for (int i = cut.FirstOf(part, count); i < cut.FirstOf(part + 1, count); ++i)
            days.lines[std::size_t(i)]
                = writers[std::size_t(part)]->LinesFor(DayOfKey(days.keys[std::size_t(i)]));
    });
    return days;
}

// What composing an event reuses from one event to the next.
struct EventScratch
{
    std::string date;
    std::string elapsed;
    std::string summary;
    std::string key;
    std::string description;
};

// The event of one exported row; its UID is made from the registration's
// key and the occasion's label and date.
Uid WriteOccasionEvent(const OccasionSource& source, int row, const DateLines& dates,
    EventWriter* writer, EventScratch* scratch, std::string* out)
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
    scratch->key = source.registrationKeys[masterRow];
    scratch->key += label;
    scratch->key += kKeySeparator;
    scratch->key += PaddedDate(occasions.DateText(o, scratch->date));
    SetDescription(&scratch->description, occasions.ElapsedText(o, scratch->elapsed),
        source.baseDates[masterRow], category);
    const Uid uid = UidOf(scratch->key);
    writer->Write(
        out, uid, dates, scratch->summary, source.categories[masterRow], &scratch->description);
    return uid;
}

// The events of one part's rows, in row order.
std::string ComposePart(
    const OccasionSource& source, const Days& days, const Parts& cut, int part, EventWriter* writer)
{
    std::string bytes;
    bytes.reserve(std::size_t(days.eventsOfPart[std::size_t(part)]) * kEventBytesEstimate);
    EventScratch scratch;
    for (int row = cut.FirstRowOf(part); row < cut.FirstRowOf(part + 1); ++row) {
        const int day = days.ofRow[std::size_t(row)];
        if (day != kNoDay)
            WriteOccasionEvent(source, row, days.LinesOf(day), writer, &scratch, &bytes);
    }
    return bytes;
}

// libical keeps its error state and scratch buffers per thread and each
// writer's properties are its own, so parts of the table are composed side
// by side; put together in row order they give the same bytes as one pass.
void ComposeEventsInParts(
    const OccasionSource& source, const SharedLines& shared, int parts, CalendarFile* file)
{
    const Parts cut(std::max(source.Rows() - 1, 0), parts);
    // Made and freed here, on this thread: see EventWriter.
    std::vector<std::unique_ptr<EventWriter>> writers;
    for (int part = 0; part < cut.Count(); ++part)
        writers.push_back(std::make_unique<EventWriter>(shared));
    const Days days = FindDays(source, cut, writers);
    for (int count : days.eventsOfPart)
        file->eventCount += count;

    // The file's memory is made ready while the parts compose: touching tens
    // of megabytes of new memory takes about as long as copying into them.
    const std::size_t headSize = file->bytes.size();
    std::future<void> ready = std::async(std::launch::async, [&] {
        file->bytes.resize(headSize + std::size_t(file->eventCount) * kEventBytesEstimate);
    });
    std::vector<std::string> chunks(std::size_t(cut.Count()));
    cut.RunSideBySide([&](int part) {
        chunks[std::size_t(part)]
            = ComposePart(source, days, cut, part, writers[std::size_t(part)].get());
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

// The generation's occasions in the range, in generation order: only the
// range is generated, and the events are written from the table's pooled
// texts and integers.
void SelectOccasions(const Grid& master, CalendarRange range, OccasionSource* source)
{
    GenerateOccasionsInDates(
        master, DayKey(range.first), DayKey(range.last), &source->occasions, &source->masterRows);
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
    SelectOccasions(master, range, source);
    // The registration part of each UID and the texts of each registration,
    // made once per registration.
    const std::size_t registrations = std::size_t(std::max(master.Rows(), 1));
    source->registrationKeys = keys;
    source->registrationKeys.resize(registrations);
    source->baseDates.resize(registrations);
    source->categories.resize(registrations);
    for (int r = 1; r < master.Rows(); ++r) {
        source->baseDates[std::size_t(r)] = PaddedDate(master.Text(r, kMasterColDate));
        source->categories[std::size_t(r)] = std::string(master.Text(r, kMasterColCategory));
    }
    source->low = DayKey(range.first);
    source->high = DayKey(range.last);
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
    EventWriter writer(shared);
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
        writer.Write(&event, uid, writer.LinesFor(day), name, kHolidayCategory, nullptr);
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
    EventWriter writer(shared);
    EventScratch scratch;
    std::vector<CalendarObject> objects;
    for (int row = 1; row < source.Rows(); ++row) {
        const std::optional<Ymd> day = ExportedDay(source, row);
        if (!day)
            continue;
        std::string event;
        const Uid uid
            = WriteOccasionEvent(source, row, writer.LinesFor(*day), &writer, &scratch, &event);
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
