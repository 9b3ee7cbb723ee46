#pragma once

#include "calc/records.h"
#include "core/dates.h"

#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// One occasion of the upcoming-events window, with the columns the list
// keeps: あと何日, 日付, 曜日, 氏名, 内容, 顔写真場所.
struct UpcomingEntry
{
    int daysLeft = 0; // 0 for today
    std::string date; // as stored, trimmed
    std::string weekday; // 月曜日 ..
    std::string name;
    std::string label;
    std::string elapsedYears; // as stored, trimmed
    std::string photoFile; // the first link of the name, empty when unlinked
};

// The occasions from `firstDay` to `lastDay` inclusive, soonest first.
struct UpcomingList
{
    Ymd firstDay {};
    Ymd lastDay {};
    int rangeDays = 0;
    std::vector<UpcomingEntry> entries;
};

// Days today to today + rangeDays, both included: a fast test of a date
// text, for a reader that skips everything else.
class UpcomingRange
{
public:
    UpcomingRange(Ymd today, int rangeDays);
    bool Contains(std::string_view dateText) const;

private:
    Ymd m_today;
    int m_rangeDays;
    int m_first; // yyyymmdd
    int m_last;
};

// The records dated today to today + rangeDays (both included), soonest
// first; records of one day keep their order in the file. Records whose date
// does not parse are left out. Each name takes the photo of its first link
// in link order.
UpcomingList BuildUpcomingList(const std::vector<AnniversaryEntry>& records,
    const std::vector<PhotoEntry>& links, Ymd today, int rangeDays);

// "yyyy年mm月dd日", the range labels' form.
std::string RangeDayText(Ymd date);
// "(" + N + "日間の記念日)".
std::string RangeLengthText(int rangeDays);
// The slot's label line: the label, and for a birthday the age it reaches
// (its elapsed years), "誕生日 18歳". The day of birth itself (0 years) and a
// text that is no whole number show the label alone.
std::string UpcomingLabelText(const UpcomingEntry& entry);
// "あと " + days + "日".
std::string DaysLeftText(int daysLeft);
// The date in "yyyy/mm/dd", a space and the full weekday name; with the
// 六曜 asked for, a space and the day's 六曜 after it ("2027/04/02 金曜日 大安")
// where it has one.
std::string DateAndWeekdayText(const UpcomingEntry& entry, bool withRokuyo = false);
// First + "/" + count + " ～" + last shown + "/" + count, e.g. "1/6 ～4/6".
std::string UpcomingPageText(int firstShown, int count, int slots);

} // namespace memoran
