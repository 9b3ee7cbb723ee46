#pragma once

#include "core/dates.h"
#include "core/file_error.h"

#include <ctime>
#include <string>
#include <vector>

namespace memoran {

class Grid;
struct DataFolder;

// The calendar files "カレンダー書き出し" writes into the data folder.
inline constexpr char kOccasionCalendarFileName[] = "◆記念日カレンダー.ics";
inline constexpr char kHolidayCalendarFileName[] = "◆祝日カレンダー.ics";

// First and last day of an export, both included.
struct CalendarRange
{
    Ymd first {};
    Ymd last {};
};

// Today to the same day a year ahead.
CalendarRange DefaultCalendarRange(Ymd today);

// An iCalendar (RFC 5545) text and the number of events in it.
struct CalendarFile
{
    std::string bytes;
    int eventCount = 0;
};

// Every occasion the generation derives from the MasterTable `master` that
// falls in `range`, as an all-day VEVENT in generation order: SUMMARY name +
// label, CATEGORIES the registration's category, DESCRIPTION the elapsed
// years and the base date, a UID made from the registration's key (`keys`,
// index = row, see registration_keys.h; without them the first keys from
// the content) and the occasion's label and date, so that a calendar
// program updates its copy on a re-import. `stamp` (UTC) is the DTSTAMP of
// every event.
CalendarFile ComposeOccasionCalendar(const Grid& master, CalendarRange range, std::time_t stamp);
CalendarFile ComposeOccasionCalendar(const Grid& master, const std::vector<std::string>& keys,
    CalendarRange range, std::time_t stamp);

// One event as a calendar object of its own, as a CalDAV collection holds it.
struct CalendarObject
{
    std::string uid;
    std::string bytes; // a VCALENDAR holding the one VEVENT
    std::string contentHash; // of the event without its DTSTAMP
};

// The events of ComposeOccasionCalendar, each on its own.
std::vector<CalendarObject> ComposeOccasionObjects(const Grid& master,
    const std::vector<std::string>& keys, CalendarRange range, std::time_t stamp);

// The national holidays of `range` (within the holiday table's years), one
// all-day VEVENT each, CATEGORIES "祝日".
CalendarFile ComposeHolidayCalendar(CalendarRange range, std::time_t stamp);
// The same holidays, each on its own.
std::vector<CalendarObject> ComposeHolidayObjects(CalendarRange range, std::time_t stamp);

// In the DataCabinet folder.
std::string OccasionCalendarPath(const DataFolder& folder);
std::string HolidayCalendarPath(const DataFolder& folder);

} // namespace memoran
