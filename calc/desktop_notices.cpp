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

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// A name or label is the user's text, but printed to a terminal its control
// characters (ESC, BEL, the C1 CSI) would act: they become U+FFFD. Tabs and
// line ends become spaces, so every line keeps its five fields.
void AppendField(std::string& line, std::string_view field)
{
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c == '\t' || c == '\n' || c == '\r') {
            line += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            line += kReplacement;
        } else if (c == 0xC2 && i + 1 < field.size()
            && static_cast<unsigned char>(field[i + 1]) >= 0x80
            && static_cast<unsigned char>(field[i + 1]) <= 0x9F) {
            line += kReplacement; // U+0080..U+009F
            ++i;
        } else {
            line += char(c);
        }
    }
}

} // namespace

std::string NoticeSummary(const UpcomingEntry& entry)
{
    std::string summary = entry.daysLeft == 0 ? std::string(kToday) : DaysLeftText(entry.daysLeft);
    summary += kFieldGap;
    summary += entry.name;
    summary += kFieldGap;
    summary += UpcomingLabelText(entry); // a birthday with the age it reaches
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
