/*
 * Checks the two outputs made from an upcoming list: desktop notices and tab-separated lines for
 * printing. Each test feeds records through BuildUpcomingList, which keeps those from today to the
 * range's last day and puts the soonest first, and passes the result to ComposeDesktopNotices or
 * PrintedUpcomingLines. Today is fixed at kToday, so day counts and weekdays do not depend on the
 * clock. Notices are capped and fold the rest into a last one, while the printed form lists every
 * occasion.
 */
#include "calc/desktop_notices.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace memoran;

namespace {

Ymd Date(int y, int m, int d)
{
    return Ymd {
        std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
}

// 2026/12/18 is a Friday.
const Ymd kToday = Date(2026, 12, 18);

// elapsed defaults to 1, which is why the birthday notices below read 誕生日 1歳 unless a case gives
// another number.
AnniversaryEntry Record(
    std::string date, std::string name, std::string label, std::string elapsed = "1")
{
    return {std::move(date), std::move(name), std::move(label), std::move(elapsed), 1, 0};
}

struct SummaryCase
{
    const char* what;
    const char* date;
    const char* label;
    const char* elapsed;
    const char* summary;
    const char* body;
};

// GoogleTest finds this overload by argument-dependent lookup and describes a failing case with it
// instead of dumping its bytes.
void PrintTo(const SummaryCase& c, std::ostream* os)
{
    *os << c.what;
}

class NoticeSummaryTest : public ::testing::TestWithParam<SummaryCase>
{
};

// An age follows the label only for 誕生日 and only when elapsed is not 0: 18 gives 誕生日 18歳, while 還暦
// with 60 stays bare. 2027/1/1 is 14 days off, 13 to 31 December and one more, so it is also the
// last day that the range of 14 lets in.
TEST_P(NoticeSummaryTest, DaysNameAndLabelWithFullWidthGaps)
{
    const SummaryCase& c = GetParam();
    const UpcomingList list
        = BuildUpcomingList({Record(c.date, "山田花子", c.label, c.elapsed)}, {}, kToday, 14);
    const std::vector<DesktopNotice> notices = ComposeDesktopNotices(list);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, c.summary);
    EXPECT_EQ(notices[0].body, c.body);
    EXPECT_EQ(notices[0].photoFile, "");
}

INSTANTIATE_TEST_SUITE_P(Days, NoticeSummaryTest,
    ::testing::Values(SummaryCase {"today", "2026/12/18", "還暦", "60", "今日　山田花子　還暦",
                          "2026/12/18 金曜日"},
        SummaryCase {"tomorrow", "2026/12/19", "還暦", "60", "あと 1日　山田花子　還暦",
            "2026/12/19 土曜日"},
        SummaryCase {"past the year end, unpadded", "2027/1/1", "還暦", "60",
            "あと 14日　山田花子　還暦", "2027/01/01 金曜日"},
        SummaryCase {"a birthday with the age reached", "2026/12/19", "誕生日", "18",
            "あと 1日　山田花子　誕生日 18歳", "2026/12/19 土曜日"},
        SummaryCase {"the day of birth itself", "2026/12/18", "誕生日", "0",
            "今日　山田花子　誕生日", "2026/12/18 金曜日"}));

TEST(DesktopNoticesTest, EachOccasionTakesTheFirstPhotoOfItsName)
{
    // Given as B, A, C and expected by date as A, C, B. A has two photos and shows a1.jpg, the
    // first in the list; C has none and gets an empty file name.
    const UpcomingList list = BuildUpcomingList(
        {Record("2026/12/20", "B", "誕生日"), Record("2026/12/18", "A", "一周忌"),
            Record("2026/12/19", "C", "誕生日")},
        {{"a1.jpg", "A"}, {"a2.jpg", "A"}, {"b.jpg", "B"}}, kToday, 14);
    const std::vector<DesktopNotice> notices = ComposeDesktopNotices(list);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].summary, "今日　A　一周忌");
    EXPECT_EQ(notices[0].photoFile, "a1.jpg");
    EXPECT_EQ(notices[1].summary, "あと 1日　C　誕生日 1歳");
    EXPECT_EQ(notices[1].photoFile, "");
    EXPECT_EQ(notices[2].summary, "あと 2日　B　誕生日 1歳");
    EXPECT_EQ(notices[2].photoFile, "b.jpg");
}

struct CountCase
{
    int occasions;
    std::vector<std::string> summaries; // the last one checked in full
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.occasions << " occasions";
}

class NoticeCountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(NoticeCountTest, FiveAreShownAndMoreFoldIntoOneNotice)
{
    const CountCase& c = GetParam();
    // Record i falls i days after today, so even 11 occasions end on 29 December, inside both the
    // month and the range of 14.
    std::vector<AnniversaryEntry> records;
    // Filed latest first: the notices must follow the list's order, not the file's.
    for (int i = c.occasions; i >= 1; --i)
        records.push_back(
            Record("2026/12/" + std::to_string(18 + i), "P" + std::to_string(i), "誕生日"));
    const std::vector<DesktopNotice> notices
        = ComposeDesktopNotices(BuildUpcomingList(records, {}, kToday, 14));
    std::vector<std::string> summaries;
    for (const DesktopNotice& notice : notices)
        summaries.push_back(notice.summary);
    EXPECT_EQ(summaries, c.summaries);
    // Past the cap the last notice is a bare count without date or photo. It takes the fifth place
    // itself, so only four occasions are named: 6 leave 6 - 4 = 2 for it, and 11 leave 7.
    if (c.occasions > kMaxDesktopNotices) {
        EXPECT_EQ(notices.back().body, "");
        EXPECT_EQ(notices.back().photoFile, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, NoticeCountTest,
    ::testing::Values(CountCase {0, {}}, CountCase {1, {"あと 1日　P1　誕生日 1歳"}},
        CountCase {5,
            {"あと 1日　P1　誕生日 1歳", "あと 2日　P2　誕生日 1歳", "あと 3日　P3　誕生日 1歳",
                "あと 4日　P4　誕生日 1歳", "あと 5日　P5　誕生日 1歳"}},
        CountCase {6,
            {"あと 1日　P1　誕生日 1歳", "あと 2日　P2　誕生日 1歳", "あと 3日　P3　誕生日 1歳",
                "あと 4日　P4　誕生日 1歳", "ほか 2件"}},
        CountCase {11,
            {"あと 1日　P1　誕生日 1歳", "あと 2日　P2　誕生日 1歳", "あと 3日　P3　誕生日 1歳",
                "あと 4日　P4　誕生日 1歳", "ほか 7件"}}));

struct PrintCase
{
    const char* what;
    std::vector<AnniversaryEntry> records;
    int rangeDays;
    // The entire output, with a newline after each line; empty when nothing is in range.
    std::string printed;
};

void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.what;
}

class PrintedLinesTest : public ::testing::TestWithParam<PrintCase>
{
};

// The fields are days left, padded date, weekday, name and label. The age that notices append to
// 誕生日 is left out here.
TEST_P(PrintedLinesTest, OneTabSeparatedLinePerOccasion)
{
    const PrintCase& c = GetParam();
    EXPECT_EQ(
        PrintedUpcomingLines(BuildUpcomingList(c.records, {}, kToday, c.rangeDays)), c.printed);
}

// A tab in a name becomes a space, because a real one would add a sixth field. ESC, BEL, NUL, DEL
// and the C1 controls (C2 9B and C2 85 in UTF-8) become U+FFFD, the bytes EF BF BD; C2 A0, a
// no-break space, lies just past the C1 range and stays. The name with a NUL needs its explicit
// length of 4, and the split literals keep a following 1 or B from being read as part of a hex
// escape.
INSTANTIATE_TEST_SUITE_P(Lists, PrintedLinesTest,
    ::testing::Values(PrintCase {"nothing in range", {Record("2026/12/17", "A", "誕生日")}, 14, ""},
        PrintCase {"soonest first, all of them past five",
            {Record("2026/12/25", "F", "誕生日"), Record("2026/12/18", "A", "結婚記念日"),
                Record("2026/12/20", "C", "七回忌"), Record("2026/12/19", "B", "誕生日"),
                Record("2026/12/22", "E", "誕生日"), Record("2026/12/21", "D", "誕生日")},
            14,
            "0\t2026/12/18\t金曜日\tA\t結婚記念日\n"
            "1\t2026/12/19\t土曜日\tB\t誕生日\n"
            "2\t2026/12/20\t日曜日\tC\t七回忌\n"
            "3\t2026/12/21\t月曜日\tD\t誕生日\n"
            "4\t2026/12/22\t火曜日\tE\t誕生日\n"
            "7\t2026/12/25\t金曜日\tF\t誕生日\n"},
        PrintCase {"the range's last day in, the next out",
            {Record("2026/12/21", "A", "誕生日"), Record("2026/12/22", "B", "誕生日")}, 3,
            "3\t2026/12/21\t月曜日\tA\t誕生日\n"},
        PrintCase {"unpadded date printed padded", {Record("2027/1/2", "A", "誕生日")}, 30,
            "15\t2027/01/02\t土曜日\tA\t誕生日\n"},
        PrintCase {"a tab in a name keeps five fields", {Record("2026/12/18", "A\tB", "誕生日")},
            14, "0\t2026/12/18\t金曜日\tA B\t誕生日\n"},
        // Printed to a terminal, ESC [ 2 J would clear it and BEL ring it.
        PrintCase {"escape and bell made harmless",
            {Record("2026/12/18", "\x1b[2J山田", "誕生日\x07")}, 14,
            "0\t2026/12/18\t金曜日\t\xEF\xBF\xBD[2J山田\t誕生日\xEF\xBF\xBD\n"},
        PrintCase {"NUL, DEL and the C1 controls",
            {Record("2026/12/18", std::string("A\0B\x7F", 4),
                "\xC2\x9B"
                "1m\xC2\x85\xC2\xA0")},
            14,
            "0\t2026/12/18\t金曜日\tA\xEF\xBF\xBD"
            "B\xEF\xBF\xBD\t\xEF\xBF\xBD"
            "1m\xEF\xBF\xBD\xC2\xA0\n"}));

} // namespace
