#include "calc/desktop_notices.h"

#include "core/dates.h"

#include <algorithm>
#include <string_view>

namespace memoran {

namespace {

constexpr char kFieldGap[] = "　"; // U+3000, as the upcoming window's lines
constexpr char kToday[] = "今日";

DesktopNotice OccasionNotice(const UpcomingEntry& entry)
{
    return {NoticeSummary(entry), DateAndWeekdayText(entry), entry.photoFile};
}

DesktopNotice MoreNotice(int more)
{
    return {"ほか " + std::to_string(more) + "件", "", ""};
}

void AppendField(std::string& line, std::string_view field)
{
    for (char c : field)
        line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

} // namespace

std::string NoticeSummary(const UpcomingEntry& entry)
{
    std::string summary = entry.daysLeft == 0 ? std::string(kToday) : DaysLeftText(entry.daysLeft);
    summary += kFieldGap;
    summary += entry.name;
    summary += kFieldGap;
    summary += entry.label;
    return summary;
}

std::vector<DesktopNotice> ComposeDesktopNotices(const UpcomingList& list)
{
    const int count = int(list.entries.size());
    const int shown = count > kMaxDesktopNotices ? kMaxDesktopNotices - 1 : count;
    std::vector<DesktopNotice> notices;
    notices.reserve(std::size_t(std::min(count, kMaxDesktopNotices)));
    for (int i = 0; i < shown; ++i)
        notices.push_back(OccasionNotice(list.entries[std::size_t(i)]));
    if (shown < count)
        notices.push_back(MoreNotice(count - shown));
    return notices;
}

std::string PrintedUpcomingLines(const UpcomingList& list)
{
    std::string text;
    for (const UpcomingEntry& entry : list.entries) {
        text += std::to_string(entry.daysLeft);
        text += '\t';
        AppendField(text, NormalizeDateText(entry.date));
        text += '\t';
        AppendField(text, entry.weekday);
        text += '\t';
        AppendField(text, entry.name);
        text += '\t';
        AppendField(text, entry.label);
        text += '\n';
    }
    return text;
}

} // namespace memoran
