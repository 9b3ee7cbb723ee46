#include "calc/list_search.h"

#include "calc/table_columns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace memoran {
namespace {

struct TestOccasion
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsed;
};

// Row k holds sequence number k; the years straddle the navigable range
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

constexpr int kFirstYear = 2011;
constexpr int kLastYear = 2035;

// An anniversary table as the loader leaves it: a header row, the sequence
// column, then date, name, label, elapsed years and icon number.
void FillTable(Grid& table, const std::vector<TestOccasion>& rows)
{
    table.Reset(int(rows.size()) + 1, kDbColCount);
    table.SetFixedRows(1);
    table.SetFixedCols(1);
    for (int i = 0; i < int(rows.size()); ++i) {
        table.SetText(i + 1, kDbColRow, std::to_string(i + 1));
        table.SetText(i + 1, kDbColDate, rows[i].date);
        table.SetText(i + 1, kDbColName, rows[i].name);
        table.SetText(i + 1, kDbColLabel, rows[i].label);
        table.SetText(i + 1, kDbColElapsed, rows[i].elapsed);
        table.SetText(i + 1, kDbColIconNumber, "0");
    }
}

// The sequence numbers of the shown data rows.
std::set<int> ShownNumbers(const Grid& table)
{
    std::set<int> shown;
    for (int r = 1; r < table.Rows(); ++r)
        if (!table.RowHidden(r))
            shown.insert(std::stoi(std::string(table.Text(r, kDbColRow))));
    return shown;
}

std::vector<std::string> Column(const Grid& table, int col)
{
    std::vector<std::string> texts;
    for (int r = 1; r < table.Rows(); ++r)
        texts.emplace_back(table.Text(r, col));
    return texts;
}

struct LeadingCase
{
    const char* text;
    int value;
};

class ReadLeadingIntegerTest : public ::testing::TestWithParam<LeadingCase>
{
};

TEST_P(ReadLeadingIntegerTest, ReadsTheLeadingDigits)
{
    EXPECT_EQ(ReadLeadingInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadLeadingIntegerTest,
    ::testing::Values(LeadingCase {"2020", 2020}, LeadingCase {"", 0}, LeadingCase {"ABC", 0},
        LeadingCase {"2015-", 2015}, LeadingCase {"-12X", -12}, LeadingCase {"+7", 7},
        LeadingCase {" 2015", 2015}, LeadingCase {"20 15", 20}, LeadingCase {"-", 0},
        LeadingCase {"12345678901234567890", 100'000'000}));

struct ParseCase
{
    const char* box;
    const char* boxText; // written back
    bool empty;
    bool range;
    int first;
    int last;
    const char* banner;
};

class ParseYearSearchTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseYearSearchTest, NormalisesSwapsAndClamps)
{
    const ParseCase& c = GetParam();
    const YearSearch search = ParseYearSearch(c.box, kFirstYear, kLastYear);
    EXPECT_EQ(search.boxText, c.boxText);
    EXPECT_EQ(search.empty, c.empty);
    if (c.empty)
        return;
    EXPECT_EQ(search.range, c.range);
    EXPECT_EQ(search.first, c.first);
    if (c.range) {
        EXPECT_EQ(search.last, c.last);
    }
    EXPECT_EQ(YearSearchBanner(search), c.banner);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ParseYearSearchTest,
    ::testing::Values(ParseCase {"2020", "2020", false, false, 2020, 0, "2020年で絞込検索中です。"},
        ParseCase {
            "2015-2022", "2015-2022", false, true, 2015, 2022, "2015年～2022年で絞込検索中です。"},
        ParseCase {
            "2022-2015", "2015-2022", false, true, 2015, 2022, "2015年～2022年で絞込検索中です。"},
        ParseCase {
            "1990-2050", "2011-2035", false, true, 2011, 2035, "2011年～2035年で絞込検索中です。"},
        ParseCase {"２０１５－２０２２", "2015-2022", false, true, 2015, 2022,
            "2015年～2022年で絞込検索中です。"},
        // No end year reads as 0: swapped, then the start is clamped.
        ParseCase {
            "2015-", "2011-2015", false, true, 2011, 2015, "2011年～2015年で絞込検索中です。"},
        // Only 4 characters on each side are read.
        ParseCase {"201555-20227", "2015-2022", false, true, 2015, 2022,
            "2015年～2022年で絞込検索中です。"},
        ParseCase {"abc", "ABC", false, false, 0, 0, "ABC年で絞込検索中です。"},
        ParseCase {"２０２０年", "2020年", false, false, 2020, 0, "2020年年で絞込検索中です。"},
        ParseCase {"", "", true, false, 0, 0, ""}, ParseCase {"　 ", "  ", true, false, 0, 0, ""}));

enum class Search { Year, Keyword };

struct SearchCase
{
    const char* title;
    Search kind;
    std::string input;
    std::set<int> shown;
};

class ListSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(ListSearchTest, LeavesExactlyTheMatchingRowsShown)
{
    const SearchCase& c = GetParam();
    Grid table;
    FillTable(table, kOccasions);
    int left = 0;
    if (c.kind == Search::Year) {
        left = NarrowByYear(&table, ParseYearSearch(c.input, kFirstYear, kLastYear));
    } else {
        NormalizedTexts texts;
        left = NarrowByKeyword(&table, c.input, &texts);
    }
    EXPECT_EQ(ShownNumbers(table), c.shown);
    EXPECT_EQ(left, int(c.shown.size()));
    // Searches hide rows; they never take any away or reorder them.
    EXPECT_EQ(table.Rows(), int(kOccasions.size()) + 1);
    EXPECT_EQ(Column(table, kDbColRow).front(), "1");
}

const std::set<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9};

INSTANTIATE_TEST_SUITE_P(Cases, ListSearchTest,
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
        SearchCase {"ElapsedYears", Search::Keyword, "60", {9}},
        SearchCase {"SpaceInsideALabel", Search::Keyword, "3歳 男", {6}},
        SearchCase {"LongKeyword", Search::Keyword, std::string(2000, 'A'), {}},
        SearchCase {"EmptyKeywordHidesNothing", Search::Keyword, "", kAll}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ListSearchTest, EverySearchWorksOnTheRowsStillShown)
{
    Grid table;
    FillTable(table, kOccasions);
    NormalizedTexts texts;
    NarrowByYear(&table, ParseYearSearch("2020", kFirstYear, kLastYear));
    EXPECT_EQ(NarrowByKeyword(&table, "山田", &texts), 1);
    EXPECT_EQ(ShownNumbers(table), std::set<int>({5}));
    // A keyword of the hidden rows brings none of them back.
    EXPECT_EQ(NarrowByKeyword(&table, "ガス", &texts), 0);
    EXPECT_EQ(NarrowByYear(&table, ParseYearSearch("2015", kFirstYear, kLastYear)), 0);
    EXPECT_TRUE(ShownNumbers(table).empty());

    ShowAllRows(&table);
    EXPECT_EQ(ShownNumbers(table), kAll);
    EXPECT_EQ(NarrowByKeyword(&table, "誕生日", &texts), 2);
    EXPECT_EQ(NarrowByYear(&table, ParseYearSearch("2014", kFirstYear, kLastYear)), 1);
    EXPECT_EQ(ShownNumbers(table), std::set<int>({2}));
}

TEST(ListSearchTest, NormalisedTextsKeepEachDistinctTextOnce)
{
    Grid table;
    FillTable(table, kOccasions);
    NormalizedTexts texts;
    NarrowByKeyword(&table, "ZZZ", &texts);
    const std::size_t distinct = texts.Size();
    // Names and labels only: the dates and numbers are ASCII.
    EXPECT_GT(distinct, 0u);
    EXPECT_LE(distinct, 2 * kOccasions.size());
    NarrowByKeyword(&table, "ZZZ", &texts); // all hidden now: nothing new is read
    ShowAllRows(&table);
    EXPECT_EQ(NarrowByKeyword(&table, "ｶﾞｽ", &texts), 1);
    EXPECT_EQ(texts.Size(), distinct);
    EXPECT_EQ(texts.Get("abc"), "ABC");
    EXPECT_EQ(texts.Get("ガス"), "ｶﾞｽ");
}

TEST(ListSearchTest, ShowAllRowsPadsASmallTableToFiveRows)
{
    Grid table;
    FillTable(table, {kOccasions[1], kOccasions[2], kOccasions[3]});
    NarrowByYear(&table, ParseYearSearch("2014", kFirstYear, kLastYear));
    ShowAllRows(&table);
    ASSERT_EQ(table.Rows(), 1 + kMinimumListRows);
    EXPECT_EQ(Column(table, kDbColName),
        std::vector<std::string>({"山田太郎", "ガス点検", "ABC商事", "", ""}));
    for (int r = 1; r < table.Rows(); ++r)
        EXPECT_FALSE(table.RowHidden(r)) << r;

    // The empty rows match no year, not even the 0 that letters read as.
    EXPECT_EQ(NarrowByYear(&table, ParseYearSearch("abc", kFirstYear, kLastYear)), 0);
    ShowAllRows(&table);
    EXPECT_EQ(NarrowByYear(&table, ParseYearSearch("1990-2050", kFirstYear, kLastYear)), 3);
    ShowAllRows(&table);
    NormalizedTexts texts;
    EXPECT_EQ(NarrowByKeyword(&table, " ", &texts), 0);

    // A table of five or more keeps its size.
    Grid larger;
    FillTable(larger, kOccasions);
    ShowAllRows(&larger);
    EXPECT_EQ(larger.Rows(), int(kOccasions.size()) + 1);
}

TEST(ListSearchTest, HeaderSortTogglesAcrossColumnsAndKeepsHiddenRows)
{
    Grid table;
    FillTable(table, kOccasions);
    NormalizedTexts texts;
    NarrowByKeyword(&table, "誕生日", &texts);
    SortDirection direction = SortDirection::None;

    SortByHeader(&table, kDbColName, &direction);
    EXPECT_EQ(direction, SortDirection::Ascending);
    EXPECT_EQ(table.Text(0, 0), kAscendingMark);
    EXPECT_EQ(table.Col(), kDbColName);
    // The load leaves the current cell on the header; the sort brings it down.
    EXPECT_EQ(table.Row(), 1);
    std::vector<std::string> names = Column(table, kDbColName);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front();
    EXPECT_EQ(ShownNumbers(table), std::set<int>({1, 2}));

    // The second click, on another column, turns the same direction.
    SortByHeader(&table, kDbColElapsed, &direction);
    EXPECT_EQ(direction, SortDirection::Descending);
    EXPECT_EQ(table.Text(0, 0), kDescendingMark);
    EXPECT_EQ(Column(table, kDbColElapsed),
        std::vector<std::string>({"60", "40", "10", "5", "3", "2", "1", "0", "0"}));
    EXPECT_EQ(ShownNumbers(table), std::set<int>({1, 2}));
    for (int r = 1; r < table.Rows(); ++r) {
        const bool birthday = table.Text(r, kDbColLabel) == "誕生日";
        EXPECT_EQ(table.RowHidden(r), !birthday) << r;
    }

    SortByHeader(&table, kDbColName, &direction);
    EXPECT_EQ(direction, SortDirection::Ascending);
    SortByHeader(&table, kDbColName, &direction);
    EXPECT_EQ(direction, SortDirection::Descending);
    names = Column(table, kDbColName);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend())) << names.front();
}

TEST(ListSearchTest, HeaderSortScrollsToTheTopOfALongTableOnly)
{
    Grid shortTable;
    FillTable(shortTable, kOccasions); // 10 rows with the header
    shortTable.SetTopRow(4);
    SortDirection direction = SortDirection::None;
    shortTable.SetCurrentCell(6, kDbColName);
    SortByHeader(&shortTable, kDbColDate, &direction);
    EXPECT_EQ(shortTable.TopRow(), 4);
    EXPECT_EQ(shortTable.Row(), 6);
    EXPECT_EQ(shortTable.Col(), kDbColDate);

    std::vector<TestOccasion> more = kOccasions;
    more.push_back({"2021/01/01", "木村", "誕生日", "7"});
    Grid longTable;
    FillTable(longTable, more);
    longTable.SetTopRow(4);
    SortByHeader(&longTable, kDbColDate, &direction);
    EXPECT_EQ(direction, SortDirection::Descending);
    EXPECT_EQ(longTable.TopRow(), 1);
    EXPECT_EQ(longTable.Text(1, kDbColDate), "2040/04/04");
}

TEST(ListSearchTest, SortDirectionCycle)
{
    EXPECT_EQ(NextSortDirection(SortDirection::None), SortDirection::Ascending);
    EXPECT_EQ(NextSortDirection(SortDirection::Ascending), SortDirection::Descending);
    EXPECT_EQ(NextSortDirection(SortDirection::Descending), SortDirection::Ascending);
}

} // namespace
} // namespace memoran
