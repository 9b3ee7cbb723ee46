/*
 * Checks how the text of a year search box becomes a year or range, and how a header click picks
 * the next sort direction. ReadLeadingInteger is tested alone, then ParseYearSearch with the
 * banner made from its result.
 */
#include "calc/list_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace memoran {
namespace {

constexpr int kFirstYear = 2011;
constexpr int kLastYear = 2035;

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

// One leading space and a sign are accepted, and reading stops at the first other character: "20
// 15" gives 20. Text without digits gives 0, and a number too long for an int stops at
// 100'000'000.
INSTANTIATE_TEST_SUITE_P(Texts, ReadLeadingIntegerTest,
    ::testing::Values(LeadingCase {"2020", 2020}, LeadingCase {"", 0}, LeadingCase {"ABC", 0},
        LeadingCase {"2015-", 2015}, LeadingCase {"-12X", -12}, LeadingCase {"+7", 7},
        LeadingCase {" 2015", 2015}, LeadingCase {"20 15", 20}, LeadingCase {"-", 0},
        LeadingCase {"12345678901234567890", 100'000'000}));

// When empty is true the test ends before the years and banner are compared, and last is compared
// only for a range, so the zeros there are fillers.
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

// Only a range is clamped: "abc" stays at year 0. The banner appends 年 to the normalised text and
// not to the number, which is why "２０２０年" gives "2020年年".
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

// None is only a starting point: once a click has set a direction, the cycle never returns to it.
TEST(ListSearchTest, SortDirectionCycle)
{
    EXPECT_EQ(NextSortDirection(SortDirection::None), SortDirection::Ascending);
    EXPECT_EQ(NextSortDirection(SortDirection::Ascending), SortDirection::Descending);
    EXPECT_EQ(NextSortDirection(SortDirection::Descending), SortDirection::Ascending);
}

} // namespace
} // namespace memoran
