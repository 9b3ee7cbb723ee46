/*
 * Builds lists of upcoming anniversaries from hand-made records and checks which records are kept,
 * in what order, and how they read as text. Records and photo links go into BuildUpcomingList with
 * a day and a range length; the entries that come out feed the functions for days left, date line
 * and label. Tables of cases drive the range, page and label checks. One test starts further back
 * and runs a master grid through GenerateAnniversaries, so that its dates and ages come from the
 * generator.
 */
#include "calc/upcoming_list.h"

#include "calc/anniversary_generation.h"
#include "calc/table_columns.h"
#include "core/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace memoran;

namespace {

// Does not validate: the chrono types hold an impossible day such as 2026/2/30 as it is, so
// callers must pass a real date.
Ymd Date(int y, int m, int d)
{
    return Ymd {
        std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
}

// A fixed day keeps the results independent of the clock. A 14-day range from here ends on
// 2027/01/01, 13 days to 31 December and one more, so it also crosses a year end.
const Ymd kToday = Date(2026, 12, 18);

// The years text "10" and the two numbers are fillers for tests that do not look at them. Fields
// are set by position, so the call depends on the member order of AnniversaryEntry.
AnniversaryEntry Record(std::string date, std::string name, std::string label = "誕生日")
{
    return {std::move(date), std::move(name), std::move(label), "10", 1, 0};
}

struct RangeCase
{
    const char* what;
    const char* date;
    int rangeDays;
    int expectedDays; // -1: not listed
};

class UpcomingRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(UpcomingRangeTest, KeepsTodayToTheLastDayInclusive)
{
    const RangeCase& c = GetParam();
    const UpcomingList list
        = BuildUpcomingList({Record(c.date, "山田太郎")}, {}, kToday, c.rangeDays);
    if (c.expectedDays < 0) {
        // An unlisted record leaves no entries[0] to look at, so the case ends here.
        EXPECT_TRUE(list.entries.empty()) << c.what;
        return;
    }
    ASSERT_EQ(list.entries.size(), 1u) << c.what;
    EXPECT_EQ(list.entries[0].daysLeft, c.expectedDays) << c.what;
}

// The reader's quick test agrees with the list on every case.
TEST_P(UpcomingRangeTest, QuickTestAgreesWithTheList)
{
    const RangeCase& c = GetParam();
    // Today counts as 0 days and must be contained, hence >= 0; only -1 stands for a date outside
    // the range.
    EXPECT_EQ(UpcomingRange(kToday, c.rangeDays).Contains(c.date), c.expectedDays >= 0) << c.what;
}

// Dates must be compared as calendar days, not as text. "2026/12/5" sorts after "2026/12/18" as
// text but is past, and "2026/12/32" sorts between the two ends of the range but is no day at all.
// The year-long case is exactly 365 days because no 29 February lies in between.
INSTANTIATE_TEST_SUITE_P(Edges, UpcomingRangeTest,
    ::testing::Values(RangeCase {"today", "2026/12/18", 14, 0},
        RangeCase {"N days ahead, across the year end", "2027/01/01", 14, 14},
        RangeCase {"N + 1 days ahead", "2027/01/02", 14, -1},
        RangeCase {"yesterday", "2026/12/17", 14, -1},
        RangeCase {"last year's same day", "2025/12/18", 14, -1},
        RangeCase {"next year's same day", "2027/12/18", 14, -1},
        RangeCase {"range of zero days keeps today", "2026/12/18", 0, 0},
        RangeCase {"range of zero days drops tomorrow", "2026/12/19", 0, -1},
        RangeCase {"a year-long range", "2027/12/18", 365, 365},
        RangeCase {"unpadded date", "2026/12/5", 14, -1},
        RangeCase {"unpadded date in range", "2026/12/25", 14, 7},
        RangeCase {"not a date", "2026/13/01", 14, -1},
        RangeCase {"a day past the month's end inside the range", "2026/12/32", 14, -1},
        RangeCase {"padded with spaces", " 2026/12/20 ", 14, 2},
        RangeCase {"empty date", "", 14, -1}));

TEST(UpcomingListTest, SoonestFirstKeepingFileOrderWithinADay)
{
    // The records are out of date order, and the three of 20 December are split by a past one.
    // Only a sort that keeps equal days in input order gives B1, B2, B3.
    const UpcomingList list = BuildUpcomingList(
        {Record("2026/12/30", "C"), Record("2026/12/18", "A"), Record("2026/12/20", "B1"),
            Record("2026/11/30", "past"), Record("2026/12/20", "B2"), Record("2026/12/20", "B3")},
        {}, kToday, 14);
    std::vector<std::string> names;
    for (const UpcomingEntry& entry : list.entries)
        names.push_back(entry.name);
    // Stops the test on a mismatch, since entries[4] is read next.
    ASSERT_EQ(names, (std::vector<std::string> {"A", "B1", "B2", "B3", "C"}));
    EXPECT_EQ(list.entries[4].daysLeft, 12);
}

TEST(UpcomingListTest, RowsCarryTheColumnsOfTheList)
{
    const UpcomingList list = BuildUpcomingList(
        {Record("2026/12/21", "山田花子", "紙婚式")}, {{"hanako.jpg", "山田花子"}}, kToday, 14);
    ASSERT_EQ(list.entries.size(), 1u);
    const UpcomingEntry& entry = list.entries[0];
    EXPECT_EQ(entry.daysLeft, 3);
    EXPECT_EQ(entry.date, "2026/12/21");
    EXPECT_EQ(entry.weekday, "月曜日");
    EXPECT_EQ(entry.name, "山田花子");
    EXPECT_EQ(entry.label, "紙婚式");
    EXPECT_EQ(entry.photoFile, "hanako.jpg");
    EXPECT_EQ(DaysLeftText(entry.daysLeft), "あと 3日");
    EXPECT_EQ(DateAndWeekdayText(entry), "2026/12/21 月曜日");
    // 旧暦 11月13日: (11 + 13) mod 6 = 0, 大安.
    EXPECT_EQ(DateAndWeekdayText(entry, true), "2026/12/21 月曜日 大安");
}

TEST(UpcomingListTest, DateLineWithTheRokuyo)
{
    struct Case
    {
        const char* date;
        const char* weekday;
        const char* line;
    };
    // The weekday is taken from the entry and not worked out again, while the date is rewritten
    // with its zeros. An unreadable date is shown as stored, and with an empty weekday the
    // separating space remains at the end.
    for (const Case& c : {// 旧暦 2月26日: (2 + 26) mod 6 = 4, 先負.
             Case {"2027/04/02", "金曜日", "2027/04/02 金曜日 先負"},
             // 旧正月 2025: 先勝; a stored date without its zeros reads the same.
             Case {"2025/1/29", "水曜日", "2025/01/29 水曜日 先勝"},
             // Beyond the almanac years and a date that does not read: no 六曜.
             Case {"2101/01/03", "月曜日", "2101/01/03 月曜日"},
             Case {"2026/13/01", "", "2026/13/01 "}}) {
        UpcomingEntry entry;
        entry.date = c.date;
        entry.weekday = c.weekday;
        EXPECT_EQ(DateAndWeekdayText(entry, true), c.line) << c.date;
    }
}

TEST(UpcomingListTest, FirstLinkOfANameWinsAndNamesMatchExactly)
{
    // The link of another name comes first, so taking simply the first link would fail. "山田" is a
    // prefix of the full name and must not match it, nor the other way round.
    const std::vector<PhotoEntry> links = {
        {"other.jpg", "鈴木"},
        {"first.jpg", "山田太郎"},
        {"second.jpg", "山田太郎"},
        {"prefix.jpg", "山田"},
    };
    // All four share one day, so the entries keep this order and can be checked by index. The last
    // two, a shortened name and one with a trailing space, match no link and get an empty photo.
    const UpcomingList list
        = BuildUpcomingList({Record("2026/12/19", "山田太郎"), Record("2026/12/19", "山田"),
                                Record("2026/12/19", "山田太"), Record("2026/12/19", "山田太郎 ")},
            links, kToday, 14);
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].photoFile, "first.jpg");
    EXPECT_EQ(list.entries[1].photoFile, "prefix.jpg");
    EXPECT_EQ(list.entries[2].photoFile, "");
    EXPECT_EQ(list.entries[3].photoFile, "");
}

TEST(UpcomingListTest, WeekdaysAcrossAWeek)
{
    std::vector<AnniversaryEntry> records;
    // Days 20 to 26 have two digits, so the text needs no zero padding.
    for (int d = 20; d <= 26; ++d)
        records.push_back(Record("2026/12/" + std::to_string(d), "n"));
    const UpcomingList list = BuildUpcomingList(records, {}, kToday, 14);
    std::vector<std::string> weekdays;
    for (const UpcomingEntry& entry : list.entries)
        weekdays.push_back(entry.weekday);
    // 2026/12/20 is a Sunday.
    EXPECT_EQ(weekdays,
        (std::vector<std::string> {
            "日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"}));
}

TEST(UpcomingListTest, RangeLabels)
{
    // The range itself is filled in even when there are no records to list.
    const UpcomingList list = BuildUpcomingList({}, {}, kToday, 14);
    EXPECT_EQ(RangeDayText(list.firstDay), "2026年12月18日");
    EXPECT_EQ(RangeDayText(list.lastDay), "2027年01月01日");
    EXPECT_EQ(RangeLengthText(list.rangeDays), "(14日間の記念日)");
    EXPECT_EQ(RangeDayText(Date(987, 3, 4)), "0987年03月04日");
}

struct PageCase
{
    int first;
    int count;
    const char* text;
};

class UpcomingPageTextTest : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(UpcomingPageTextTest, FirstAndLastShownOfTheCount)
{
    // With 4 entries to a page the last one shown is first + 3, held at the count: 3 of 6 ends at
    // 6, 12 of 20 ends at 15.
    EXPECT_EQ(UpcomingPageText(GetParam().first, GetParam().count, 4), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Pages, UpcomingPageTextTest,
    ::testing::Values(PageCase {1, 6, "1/6 ～4/6"}, PageCase {3, 6, "3/6 ～6/6"},
        PageCase {1, 3, "1/3 ～3/3"}, PageCase {1, 4, "1/4 ～4/4"}, PageCase {1, 1, "1/1 ～1/1"},
        PageCase {12, 20, "12/20 ～15/20"}));

struct LabelCase
{
    const char* label;
    const char* elapsed;
    const char* expected;
};

class UpcomingLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(UpcomingLabelTest, BirthdaysShowTheAgeReached)
{
    const LabelCase& c = GetParam();
    AnniversaryEntry record = Record("2026/12/20", "山田太郎", c.label);
    record.elapsedYears = c.elapsed;
    const UpcomingList list = BuildUpcomingList({record}, {}, kToday, 14);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(UpcomingLabelText(list.entries[0]), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Labels, UpcomingLabelTest,
    ::testing::Values(LabelCase {"誕生日", "18", "誕生日 18歳"},
        LabelCase {"誕生日", "1", "誕生日 1歳"}, LabelCase {"誕生日", " 120", "誕生日 120歳"},
        // The day of birth reaches no age; a broken number shows nothing.
        LabelCase {"誕生日", "0", "誕生日"}, LabelCase {"誕生日", "", "誕生日"},
        LabelCase {"誕生日", "1x", "誕生日"},
        // Other occasions keep their label, whatever their years.
        LabelCase {"還暦(かんれき)", "60", "還暦(かんれき)"},
        LabelCase {"結婚記念日", "25", "結婚記念日"}));

// Born on 29 February: in a common year the birthday falls on 28 February
// and still counts the full years.
TEST(UpcomingLabelTest, AgeOnTheTwentyNinthOfFebruary)
{
    // Row 0 is left blank and the record goes into row 1, just as the loop over the generated
    // table starts at row 1.
    Grid master;
    master.Reset(2, kMasterColCount);
    master.SetText(1, kMasterColCategory, "誕生日");
    master.SetText(1, kMasterColName, "閏年子");
    master.SetText(1, kMasterColDate, "2008/02/29");
    master.SetText(1, kMasterColFrequency, "自動計算");
    Grid table;
    GenerateAnniversaries(master, &table);
    std::vector<AnniversaryEntry> records;
    for (int r = 1; r < table.Rows(); ++r) {
        records.push_back({std::string(table.Text(r, kDbColDate)),
            std::string(table.Text(r, kDbColName)), std::string(table.Text(r, kDbColLabel)),
            std::string(table.Text(r, kDbColElapsed)), 0, r});
    }
    struct Expected
    {
        Ymd today;
        const char* date;
        const char* label;
    };
    // Ages are 2027 - 2008 = 19 and 2028 - 2008 = 20. Both birthdays lie inside the 14 days, 8 and
    // 9 days ahead.
    for (const Expected& e : {Expected {Date(2027, 2, 20), "2027/02/28", "誕生日 19歳"},
             Expected {Date(2028, 2, 20), "2028/02/29", "誕生日 20歳"}}) {
        const UpcomingList list = BuildUpcomingList(records, {}, e.today, 14);
        std::vector<std::string> birthdays;
        for (const UpcomingEntry& entry : list.entries) {
            if (entry.label == "誕生日")
                birthdays.push_back(entry.date + " " + UpcomingLabelText(entry));
        }
        // Comparing whole vectors also proves there is one birthday only: in 2028 an extra entry
        // on 28 February would fail.
        EXPECT_EQ(birthdays, std::vector<std::string> {std::string(e.date) + " " + e.label});
    }
}

} // namespace
