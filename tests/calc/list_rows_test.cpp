/*
 * Builds small occasion tables and checks the list drawn over them: which places each search
 * leaves shown, how a short list is padded, and how header clicks reorder it. MakeTable produces
 * the data, Reset hands it to a ListRows, and the helpers read the result back as text. Searches
 * add up until ShowAll, so each test resets or shows everything before an independent search. Two
 * tests check against a second source instead of fixed answers: a plain substring search, and a
 * Grid sorted by the same clicks.
 */
#include "calc/list_rows.h"

#include "calc/table_columns.h"
#include "core/grid.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace memoran {
namespace {

// Every field is text, the elapsed years included, so a test can supply values such as "007", "-2"
// or "三年" that are no plain number.
struct TestOccasion
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsed;
};

// Place k holds running number k + 1; the years straddle the navigable range
// 2011..2035 on both sides.
const std::vector<TestOccasion> kOccasions = {
    {"1995/05/05", "古川", "誕生日", "0"},
    {"2014/03/01", "山田太郎", "誕生日", "40"},
    {"2015/06/10", "ガス点検", "点検", "0"},
    {"2018/11/15", "ABC商事", "創立記念", "10"},
    {"2020/01/05", "山田花子", "三回忌", "2"},
    {"2020/12/31", "佐藤一郎", "七五三 3歳 男", "3"},
    {"2022/07/07", "鈴木", "結婚記念日", "5"},
    {"2035/02/02", "田中", "一周忌", "1"},
    {"2040/04/04", "山田太郎", "還暦", "60"},
};

// These limits clamp a range but not a single year: "1990-2050" becomes 2011..2035, while "2040"
// alone still finds the row of 2040.
constexpr int kFirstYear = 2011;
constexpr int kLastYear = 2035;

// The occasions as a load leaves them, sorted by date.
OccasionTable MakeTable(const std::vector<TestOccasion>& rows)
{
    OccasionTable table;
    for (const TestOccasion& row : rows)
        table.Add(row.date, table.texts.Intern(row.name), table.texts.Intern(row.label),
            row.elapsed, 0, 0);
    // The sort fixes the running numbers the tests expect. kOccasions is already in ascending date
    // order, so its rows keep their places; rows a test appends with earlier dates move in
    // between.
    table.SortByDate();
    return table;
}

// The explicit copy gives the result its own storage. The buffer dies when this function returns,
// so nothing that points into it may be handed back.
std::string TextOf(const ListRows& list, int place, int col)
{
    std::string buffer;
    return std::string(list.Text(place, col, buffer));
}

// The running numbers of the shown places.
std::set<int> ShownNumbers(const ListRows& list)
{
    std::set<int> shown;
    // std::stoi throws on empty text, so this helper must not be used while padded places are
    // shown, as their running number is "". Collecting into a set makes the answer independent of
    // the current sort order.
    for (int place : list.Shown())
        shown.insert(std::stoi(TextOf(list, place, kDbColRow)));
    return shown;
}

// Walks every place up to Size(), hidden ones included, so it shows the order of the whole list
// and not just what a search left.
std::vector<std::string> Column(const ListRows& list, int col)
{
    std::vector<std::string> texts;
    for (int place = 0; place < list.Size(); ++place)
        texts.push_back(TextOf(list, place, col));
    return texts;
}

enum class Search { Year, Keyword };

// The title becomes the test's name, so it must be unique and hold only letters and digits. The
// expected set holds running numbers, not places: the row at place 4 is listed as 5.
struct SearchCase
{
    const char* title;
    Search kind;
    std::string input;
    std::set<int> shown;
};

class ListRowsSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(ListRowsSearchTest, LeavesExactlyTheMatchingRowsShown)
{
    const SearchCase& c = GetParam();
    const OccasionTable table = MakeTable(kOccasions);
    ListRows list;
    list.Reset(&table);
    // A year goes through ParseYearSearch first, whereas a keyword is passed raw, so the
    // full-width and lower-case keyword cases rely on NarrowByKeyword to normalise it.
    const int left = c.kind == Search::Year
        ? list.NarrowByYear(ParseYearSearch(c.input, kFirstYear, kLastYear))
        : list.NarrowByKeyword(c.input);
    EXPECT_EQ(ShownNumbers(list), c.shown);
    EXPECT_EQ(left, int(c.shown.size()));
    // Searches hide places; they never take any away or reorder them.
    EXPECT_EQ(list.Size(), int(kOccasions.size()));
    // Holds even where the first row is hidden, as in the search for 2020.
    EXPECT_EQ(Column(list, kDbColRow).front(), "1");
}

const std::set<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// "2015-" has no end year, which reads as 0: swapped to 0..2015 and clamped to 2011..2015, it
// finds rows 2 and 3 but not row 1 of 1995. "abc" as a year also reads as 0, which no row has. The
// keyword "10" finds row 3 through its date 2015/06/10 and row 4 through its elapsed years.
INSTANTIATE_TEST_SUITE_P(Cases, ListRowsSearchTest,
    ::testing::Values(SearchCase {"Year2020", Search::Year, "2020", {5, 6}},
        SearchCase {"ReversedRange", Search::Year, "2022-2015", {3, 4, 5, 6, 7}},
        SearchCase {
            "RangeClampedToNavigableYears", Search::Year, "1990-2050", {2, 3, 4, 5, 6, 7, 8}},
        SearchCase {"FullWidthRange", Search::Year, "２０１５－２０２２", {3, 4, 5, 6, 7}},
        SearchCase {"RangeWithoutEnd", Search::Year, "2015-", {2, 3}},
        SearchCase {"LettersHideEveryRow", Search::Year, "abc", {}},
        SearchCase {"YearOutsideTheRange", Search::Year, "2040", {9}},
        SearchCase {"EmptyYearHidesNothing", Search::Year, "", kAll},
        SearchCase {"HalfWidthKatakanaFindsFullWidth", Search::Keyword, "ｶﾞｽ", {3}},
        SearchCase {"LowerCaseFindsUpperCase", Search::Keyword, "abc", {4}},
        SearchCase {"FullWidthLowerCase", Search::Keyword, "ａｂｃ", {4}},
        SearchCase {"Label", Search::Keyword, "三回忌", {5}},
        SearchCase {"Name", Search::Keyword, "山田", {2, 5, 9}},
        SearchCase {"DateText", Search::Keyword, "/12/", {6}},
        SearchCase {"FullWidthDigitsOfADate", Search::Keyword, "２０２０／", {5, 6}},
        SearchCase {"ElapsedYears", Search::Keyword, "60", {9}},
        SearchCase {"DigitsInDatesAndYears", Search::Keyword, "10", {3, 4}},
        SearchCase {"SpaceInsideALabel", Search::Keyword, "3歳 男", {6}},
        SearchCase {"LongKeyword", Search::Keyword, std::string(2000, 'A'), {}},
        SearchCase {"EmptyKeywordHidesNothing", Search::Keyword, "", kAll}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ListRowsTest, EverySearchWorksOnTheRowsStillShown)
{
    const OccasionTable table = MakeTable(kOccasions);
    ListRows list;
    list.Reset(&table);
    list.NarrowByYear(ParseYearSearch("2020", kFirstYear, kLastYear));
    // The year left rows 5 and 6. Rows 2 and 9 also hold 山田 but are already hidden, so only row 5
    // counts.
    EXPECT_EQ(list.NarrowByKeyword("山田"), 1);
    EXPECT_EQ(ShownNumbers(list), std::set<int>({5}));
    // A keyword of the hidden places brings none of them back.
    EXPECT_EQ(list.NarrowByKeyword("ガス"), 0);
    // 2015 is the year of row 3, which has been hidden since the first search, so the year search
    // may not revive it either.
    EXPECT_EQ(list.NarrowByYear(ParseYearSearch("2015", kFirstYear, kLastYear)), 0);
    EXPECT_TRUE(ShownNumbers(list).empty());

    list.ShowAll();
    EXPECT_EQ(ShownNumbers(list), kAll);
    EXPECT_EQ(list.NarrowByKeyword("誕生日"), 2);
    // The two birthdays are rows 1 and 2, of 1995 and 2014, so the year leaves row 2 alone. This
    // covers the keyword-then-year order; the start of the test covers the other.
    EXPECT_EQ(list.NarrowByYear(ParseYearSearch("2014", kFirstYear, kLastYear)), 1);
    EXPECT_EQ(ShownNumbers(list), std::set<int>({2}));
}

// The fast paths (a date or a plain number holds only digits, "/" and "-";
// each pooled text's answer kept) against the plain rule: the normalised
// texts of the four columns, searched one by one.
TEST(ListRowsTest, KeywordNarrowingFindsWhatASubstringSearchOfTheTextsFinds)
{
    std::vector<TestOccasion> rows = kOccasions;
    rows.push_back({"2015/4/1", "短い日付", "ｶﾞｽ点検", "-2"}); // a short date read as 2015/04/01
    rows.push_back({"未定", "日付なし", "２０１５", "三年"}); // no date, an elapsed text
    rows.push_back({"2015/02/30", "無い日", "", "007"});
    const OccasionTable table = MakeTable(rows);
    for (const char* keyword : {"2015", "/0", "0", "-", "-2", "2015/04/01", "2015/4/1", "未定",
             "三", "007", "７", "ガス", "30", "/", "2015/02/30", "99999"}) {
        // A fresh list for each keyword, because narrowing the same one again would search only
        // what the previous keyword left.
        ListRows list;
        list.Reset(&table);
        list.NarrowByKeyword(keyword);
        const std::string wanted = NormalizeInput(keyword);
        std::vector<int> expected;
        for (int place = 0; place < list.Size(); ++place) {
            bool found = false;
            // The running number is left out of the searched columns. The loop depends on the
            // column constants from kDbColDate to kDbColElapsed being consecutive.
            for (int col = kDbColDate; col <= kDbColElapsed; ++col)
                found = found
                    || NormalizeInput(TextOf(list, place, col)).find(wanted) != std::string::npos;
            if (found)
                expected.push_back(place);
        }
        // Compares vectors, so Shown() must also give the places in ascending order without
        // repeats.
        EXPECT_EQ(list.Shown(), expected) << keyword;
    }
}

TEST(ListRowsTest, ShowAllPadsAShortListToFivePlaces)
{
    const OccasionTable table = MakeTable({kOccasions[1], kOccasions[2], kOccasions[3]});
    ListRows list;
    list.Reset(&table);
    list.NarrowByYear(ParseYearSearch("2014", kFirstYear, kLastYear));
    // Three rows, of which one is shown, become five shown places: ShowAll both lifts the search
    // and appends two empty places.
    list.ShowAll();
    ASSERT_EQ(list.Size(), kMinimumListRows);
    EXPECT_EQ(Column(list, kDbColName),
        std::vector<std::string>({"山田太郎", "ガス点検", "ABC商事", "", ""}));
    EXPECT_EQ(list.Shown().size(), std::size_t(kMinimumListRows));
    EXPECT_EQ(TextOf(list, 4, kDbColRow), "");

    // The empty places match no year, not even the 0 that letters read as.
    EXPECT_EQ(list.NarrowByYear(ParseYearSearch("abc", kFirstYear, kLastYear)), 0);
    list.ShowAll();
    // The years 2014, 2015 and 2018 all lie in the clamped range 2011..2035, so the three real
    // rows remain and the two empty places go.
    EXPECT_EQ(list.NarrowByYear(ParseYearSearch("1990-2050", kFirstYear, kLastYear)), 3);
    list.ShowAll();
    // A space is not an empty keyword: it is searched for as it stands, and none of these texts
    // contains one.
    EXPECT_EQ(list.NarrowByKeyword(" "), 0);

    // A list of five or more keeps its size; a reset drops the empty places.
    const OccasionTable larger = MakeTable(kOccasions);
    list.Reset(&larger);
    list.ShowAll();
    EXPECT_EQ(list.Size(), int(kOccasions.size()));
}

TEST(ListRowsTest, HeaderSortTogglesAcrossColumnsAndKeepsHiddenRows)
{
    const OccasionTable table = MakeTable(kOccasions);
    ListRows list;
    list.Reset(&table);
    list.NarrowByKeyword("誕生日");
    // The caller owns the direction and the list advances it through the pointer, so it carries
    // over from column to column, and even across a Reset.
    SortDirection direction = SortDirection::None;

    list.SortByHeader(kDbColName, &direction);
    EXPECT_EQ(direction, SortDirection::Ascending);
    // The mark stands in the header of the running-number column, whichever column was clicked.
    EXPECT_EQ(list.HeaderText(kDbColRow), kAscendingMark);
    EXPECT_EQ(list.CurrentCol(), kDbColName);
    // The load leaves the current cell on the header; the sort brings it down.
    EXPECT_EQ(list.CurrentRow(), 0);
    std::vector<std::string> names = Column(list, kDbColName);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front();
    EXPECT_EQ(ShownNumbers(list), std::set<int>({1, 2}));

    // The second click, on another column, turns the same direction.
    list.SortByHeader(kDbColElapsed, &direction);
    EXPECT_EQ(direction, SortDirection::Descending);
    EXPECT_EQ(list.HeaderText(kDbColRow), kDescendingMark);
    // Elapsed years sort by value: as text, "5" would come before "40" in descending order.
    EXPECT_EQ(Column(list, kDbColElapsed),
        std::vector<std::string>({"60", "40", "10", "5", "3", "2", "1", "0", "0"}));
    EXPECT_EQ(ShownNumbers(list), std::set<int>({1, 2}));
    // The hidden state belongs to the row and moves with it. Were it tied to the place, the sort
    // would reveal other rows.
    for (int place = 0; place < list.Size(); ++place)
        EXPECT_EQ(list.Hidden(place), TextOf(list, place, kDbColLabel) != "誕生日") << place;

    list.SortByHeader(kDbColName, &direction);
    EXPECT_EQ(direction, SortDirection::Ascending);
    list.SortByHeader(kDbColName, &direction);
    EXPECT_EQ(direction, SortDirection::Descending);
    names = Column(list, kDbColName);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend())) << names.front();

    // The running numbers sort by value, and the load's order comes back.
    list.SortByHeader(kDbColRow, &direction);
    // The last click was descending, so this one is ascending and brings 1..9 back in the order of
    // the load.
    EXPECT_EQ(Column(list, kDbColRow).front(), "1");
    EXPECT_EQ(Column(list, kDbColRow).back(), "9");
}

TEST(ListRowsTest, HeaderSortAsksForTheTopOfALongListOnly)
{
    const OccasionTable shortTable = MakeTable(kOccasions); // 10 rows with the header
    ListRows list;
    list.Reset(&shortTable);
    SortDirection direction = SortDirection::None;
    list.SetCurrentCell(5, kDbColName);
    // The result turns true between 10 and 11 rows, counting the header: nine occasions do not ask
    // for a scroll to the top, ten do.
    EXPECT_FALSE(list.SortByHeader(kDbColDate, &direction));
    // The current cell keeps its place, whatever now stands there.
    EXPECT_EQ(list.CurrentRow(), 5);
    EXPECT_EQ(list.CurrentCol(), kDbColDate);

    std::vector<TestOccasion> more = kOccasions;
    more.push_back({"2021/01/01", "木村", "誕生日", "7"});
    const OccasionTable longTable = MakeTable(more);
    list.Reset(&longTable);
    EXPECT_EQ(list.CurrentRow(), ListRows::kHeaderRow);
    EXPECT_EQ(list.CurrentCol(), kDbColDate);
    EXPECT_EQ(list.HeaderText(kDbColRow), "");
    // Reset cleared the mark but not the caller's direction, still ascending from the first list,
    // so this click sorts descending.
    EXPECT_TRUE(list.SortByHeader(kDbColDate, &direction));
    EXPECT_EQ(direction, SortDirection::Descending);
    EXPECT_EQ(TextOf(list, 0, kDbColDate), "2040/04/04");
}

// The table component's sort is the rule the list keeps: the same cells in a
// Grid, sorted click by click, stand in the same order with the same flags.
TEST(ListRowsTest, HeaderSortGivesTheTableComponentsOrder)
{
    // The rows mix numbers, signs, padded numbers, letters in both cases, kana and empty texts,
    // and repeat dates and labels, so that comparison rules and the order of ties both matter.
    const std::vector<TestOccasion> rows = {
        {"2020/01/01", "10", "b", "5"},
        {"2020/01/01", "9", "B", "-1"},
        {"2019/05/05", "abc", "", "x"},
        {"2019/05/05", "", "b", "05"},
        {"未定", " 7 ", "1.5", "5"},
        {"2020/1/2", "ABC", "b", ""},
        {"2021/03/03", "9.0", "あ", "5"},
        {"2021/03/03", "-3", "ア", "0"},
    };
    const OccasionTable table = MakeTable(rows);
    ListRows list;
    list.Reset(&table);
    list.ShowAll();
    list.NarrowByKeyword("B");
    Grid grid;
    // Grid row 0 is the header, so place p stands in grid row p + 1 throughout. Fixing that row
    // keeps it out of the sort.
    grid.Reset(list.Size() + 1, kDbColCount);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    for (int place = 0; place < list.Size(); ++place) {
        for (int col = 0; col < kDbColCount; ++col)
            grid.SetText(place + 1, col, TextOf(list, place, col));
        grid.SetRowHidden(place + 1, list.Hidden(place));
    }
    SortDirection direction = SortDirection::None;
    // Each click sorts what the previous one left, so a difference in handling ties carries on.
    // MakeTable gives every row the same two trailing zeros, so the icon column is nothing but
    // ties.
    for (int col : {kDbColName, kDbColName, kDbColLabel, kDbColElapsed, kDbColDate, kDbColRow,
             kDbColElapsed, kDbColIconNumber, kDbColDate}) {
        // The list must sort first: it advances the direction that the grid then follows.
        list.SortByHeader(col, &direction);
        grid.Sort(col,
            direction == SortDirection::Ascending ? SortOrder::Ascending : SortOrder::Descending);
        for (int place = 0; place < list.Size(); ++place) {
            for (int c = 0; c < kDbColCount; ++c)
                ASSERT_EQ(TextOf(list, place, c), grid.Text(place + 1, c))
                    << "sorted by " << col << ", place " << place << ", column " << c;
            ASSERT_EQ(list.Hidden(place), grid.RowHidden(place + 1)) << place;
        }
    }
}

} // namespace
} // namespace memoran
