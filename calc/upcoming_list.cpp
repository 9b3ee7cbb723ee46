/*
 * Picks the dated records that fall within a number of days from today and turns them into the
 * texts of a paged list. UpcomingRange answers yes or no for a single date text, while
 * BuildUpcomingList applies the same day-count window to parsed records, joins each with a photo
 * and sorts by days left. The text functions below work on one finished entry or on plain numbers
 * and keep no state, so they can be called in any order.
 */
#include "calc/upcoming_list.h"

#include "calc/rokuyo.h"

#include "calc/occasion_names.h"
#include "core/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace memoran {

namespace {

constexpr char kAgeUnit[] = "歳";

// Does no checking: the caller must pass ASCII digits only, few enough to fit an int.
int Digits(std::string_view text)
{
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

UpcomingRange::UpcomingRange(Ymd today, int rangeDays)
    : m_today(today)
    , m_rangeDays(rangeDays)
    , m_first(PackedDate(today))
    , m_last(PackedDate(AddDays(today, rangeDays)))
{
}

bool UpcomingRange::Contains(std::string_view dateText) const
{
    const std::string_view text = TrimSpaces(dateText);
    // The padded form orders as its number: most records are out at once.
    if (IsPaddedDateText(text)) {
        // Year, month and day become one number that sorts like the date: "2027/04/02" gives
        // 20270402.
        const int packed = Digits(text.substr(0, 4)) * 10000 + Digits(text.substr(5, 2)) * 100
            + Digits(text.substr(8, 2));
        if (packed < m_first || packed > m_last)
            return false;
    }
    // What is left is few: the exact rule, which also refuses 2026/12/32.
    const std::optional<Ymd> date = ParseDate(text);
    if (!date)
        return false;
    // Negative for a date already past, 0 for today; both ends of the window count as inside.
    const int days = DaysBetween(m_today, *date);
    return days >= 0 && days <= m_rangeDays;
}

UpcomingList BuildUpcomingList(const std::vector<AnniversaryEntry>& records,
    const std::vector<PhotoEntry>& links, Ymd today, int rangeDays)
{
    UpcomingList list;
    list.firstDay = today;
    list.lastDay = AddDays(today, rangeDays);
    list.rangeDays = rangeDays;

    // emplace keeps the first link of a name: later ones do not count.
    std::unordered_map<std::string_view, std::string_view> photoOf;
    // Keys and values are views into `links`, so the map must not outlive that vector; the entry's
    // own string takes a copy.
    photoOf.reserve(links.size());
    for (const PhotoEntry& link : links)
        photoOf.emplace(link.name, link.fileName);

    for (const AnniversaryEntry& record : records) {
        const std::optional<Ymd> date = ParseDate(record.date);
        if (!date)
            continue;
        const int days = DaysBetween(today, *date);
        if (days < 0 || days > rangeDays)
            continue;
        UpcomingEntry entry;
        entry.daysLeft = days;
        entry.date = record.date;
        entry.weekday = WeekdayFull(Weekday(*date));
        entry.name = record.name;
        entry.label = record.label;
        entry.elapsedYears = record.elapsedYears;
        if (const auto photo = photoOf.find(record.name); photo != photoOf.end())
            entry.photoFile = photo->second;
        list.entries.push_back(std::move(entry));
    }
    // Must stay a stable sort: entries with equal daysLeft keep the order of `records`.
    std::stable_sort(list.entries.begin(), list.entries.end(),
        [](const UpcomingEntry& a, const UpcomingEntry& b) { return a.daysLeft < b.daysLeft; });
    return list;
}

std::string RangeDayText(Ymd date)
{
    char buffer[32];
    std::snprintf(
        buffer, sizeof buffer, "%04d年%02d月%02d日", YearOf(date), MonthOf(date), DayOf(date));
    return buffer;
}

std::string RangeLengthText(int rangeDays)
{
    std::string text = "(";
    text += std::to_string(rangeDays);
    text += "日間の記念日)";
    return text;
}

std::string UpcomingLabelText(const UpcomingEntry& entry)
{
    if (entry.label != kBirthdayLabel)
        return entry.label;
    // The whole trimmed text has to be a number of at least 1: "18" passes, while "18.5" stops at
    // the point and "" fails to parse, so both show the bare label.
    int years = 0;
    const std::string_view text = TrimSpaces(entry.elapsedYears);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), years);
    if (error != std::errc() || end != text.data() + text.size() || years < 1)
        return entry.label;
    return entry.label + " " + std::to_string(years) + kAgeUnit;
}

std::string DaysLeftText(int daysLeft)
{
    std::string text = "あと ";
    text += std::to_string(daysLeft);
    text += "日";
    return text;
}

std::string DateAndWeekdayText(const UpcomingEntry& entry, bool withRokuyo)
{
    std::string text = NormalizeDateText(entry.date) + " " + entry.weekday;
    if (withRokuyo) {
        // The entry holds its date only as text, so it is parsed again here; a day without a value
        // simply ends after the weekday.
        if (const std::optional<Ymd> date = ParseDate(entry.date)) {
            if (const std::optional<Rokuyo> rokuyo = RokuyoOf(*date))
                text += " " + RokuyoText(*rokuyo);
        }
    }
    return text;
}

std::string UpcomingPageText(int firstShown, int count, int slots)
{
    // A last page that is not full stops at the count: first 5 of 6 with 4 slots gives min(8, 6),
    // so "5/6 ～6/6".
    const int lastShown = std::min(firstShown + slots - 1, count);
    const std::string total = std::to_string(count);
    return std::to_string(firstShown) + "/" + total + " ～" + std::to_string(lastShown) + "/"
        + total;
}

} // namespace memoran
