#pragma once

#include "calc/upcoming_list.h"

#include <string>
#include <vector>

namespace memoran {

// One desktop notification: what `memoran --notify` posts.
struct DesktopNotice
{
    std::string summary;
    std::string body;
    std::string photoFile; // a plain file name in the photo folder, empty for none
};

// Up to this many occasions are posted one by one; with more, one notice
// fewer and a closing "ほか N件" notice, so that a busy week fills no more
// of the screen than a full one.
inline constexpr int kMaxDesktopNotices = 5;

// "あと N日　氏名　区分", "今日" in place of the days for today; a birthday's
// 区分 with the age it reaches, as the upcoming window shows it ("誕生日 18歳").
std::string NoticeSummary(const UpcomingEntry& entry);

// The notices for the list, in its order: one per occasion (its photo
// when linked), or the first four and "ほか N件" past five.
std::vector<DesktopNotice> ComposeDesktopNotices(const UpcomingList& list);

// Days, date ("yyyy/mm/dd"), weekday, name and label, tab-separated, one
// line per occasion with a final line end; tabs or line ends inside a field
// become spaces, so every line keeps its five fields, and every other
// control character (C0, DEL, C1) becomes U+FFFD.
std::string PrintedUpcomingLines(const UpcomingList& list);

} // namespace memoran
