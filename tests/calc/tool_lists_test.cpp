/*
 * Fills grids with the list of ages and anniversaries and with the sexagenary signs of birthdays,
 * then reads back their texts, colours, alignments and sizes. Each test takes newly built
 * calculation tables from Tables and passes them to the function under test, so no state is shared
 * between tests. The signs are checked first for single years, then as columns of the birthday
 * list, including lists without birthdays and dates that do not exist.
 */
#include "calc/tool_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace memoran;

namespace {

CalculationTables Tables()
{
    CalculationTables tables;
    BuildCalculationTables(&tables);
    return tables;
}

// Three sections, each a header, its data and a blank row: headers at 0, 22 and 53, blanks at 21,
// 52 and 68. That leaves 20, 29 and 14 data rows, 63 in all, and with the six others 69.
TEST(LogicListTest, SixtyNineRowsWithTheSectionsWhereTheyBelong)
{
    Grid grid;
    FillLogicList(Tables(), &grid);
    ASSERT_EQ(grid.Rows(), 69);
    ASSERT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    // The kind is not shown: the header starts with the number's title.
    EXPECT_EQ(grid.Text(0, 0), "年齢");
    EXPECT_EQ(grid.Text(0, 1), "内容・長寿祝い");
    EXPECT_EQ(grid.Text(0, 2), "備考");
    EXPECT_EQ(grid.Text(1, 0), "6");
    EXPECT_EQ(grid.Text(1, 1), "小学入学");
    EXPECT_EQ(grid.Text(22, 0), "経過年");
    EXPECT_EQ(grid.Text(22, 1), "記念日名");
    EXPECT_EQ(grid.Text(53, 1), "法要名");
    for (int row : {21, 52, 68}) {
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid.Text(row, col), "") << row << "," << col;
    }
    // Only the three headers are coloured; the blank rows between sections keep the default like
    // the data rows.
    for (int row = 0; row < 69; ++row) {
        const bool header = row == 0 || row == 22 || row == 53;
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(grid.Style(row, col).back, header ? Rgb(0, 255, 255) : kDefaultColor)
                << row << "," << col;
            if (header) {
                EXPECT_EQ(grid.Style(row, col).align, Align::Center);
            }
        }
    }
    // Every data row of a section has a number and a name.
    for (int row = 1; row < 68; ++row) {
        if (row == 21 || row == 22 || row == 52 || row == 53)
            continue;
        EXPECT_NE(grid.Text(row, 0), "") << row;
        EXPECT_NE(grid.Text(row, 1), "") << row;
    }
}

TEST(LogicListTest, NumbersRightHeadersAndRowHeights)
{
    Grid grid;
    FillLogicList(Tables(), &grid);
    EXPECT_EQ(grid.ColFormat(0), "#####");
    EXPECT_EQ(grid.ColAlign(0), Align::Right);
    EXPECT_EQ(grid.ColAlign(1), Align::Left);
    EXPECT_EQ(grid.ColAlign(2), Align::Left);
    EXPECT_EQ(grid.RowHeight(0), 350);
    EXPECT_EQ(grid.RowHeight(1), 400);
    EXPECT_EQ(grid.RowHeight(68), 400);
    // A second fill starts from scratch.
    grid.SetText(68, 0, "left over");
    // Row 68 is blank in the list, so a fill that only wrote its own texts would leave the old one
    // standing.
    FillLogicList(Tables(), &grid);
    EXPECT_EQ(grid.Text(68, 0), "");
    EXPECT_EQ(grid.Rows(), 69);
}

// Both texts give the stem first and the branch second, joined by "・".
struct SignCase
{
    int year;
    const char* signs;
    const char* readings;
};

class SexagenaryTest : public testing::TestWithParam<SignCase>
{
};

TEST_P(SexagenaryTest, SignsOfTheYear)
{
    const SexagenarySign sign = SexagenaryOf(GetParam().year, Tables());
    EXPECT_EQ(sign.signs, GetParam().signs);
    EXPECT_EQ(sign.readings, GetParam().readings);
}

// The cycle of ten stems and twelve branches starts at 甲子 in 1984. 2019 is 35 years on: 35 mod 10
// = 5 gives 己, 35 mod 12 = 11 gives 亥. 1925 lies before it and checks that counting backwards
// works too.
INSTANTIATE_TEST_SUITE_P(Years, SexagenaryTest,
    testing::Values(SignCase {1984, "甲・子", "きのえ・ね"},
        SignCase {1990, "庚・午", "かのえ・うま"}, SignCase {2000, "庚・辰", "かのえ・たつ"},
        SignCase {2019, "己・亥", "つちのと・い"}, SignCase {2020, "庚・子", "かのえ・ね"},
        SignCase {2023, "癸・卯", "みずのと・う"}, SignCase {1925, "乙・丑", "きのと・うし"}));

TEST(SexagenaryListTest, BirthdaysOnlyInDateOrder)
{
    // Out of date order and mixed with other categories, so both the sorting and the filtering
    // show in the result.
    const std::vector<Registration> registrations = {
        {"誕生日", "山田花子", "2000/1/5"},
        {"結婚", "山田夫妻", "1990/04/01"},
        {"誕生日", "山田太郎", "1984/12/31"},
        {"逝去", "山田一郎", "2019/02/02"},
        {"誕生日", "佐藤", "2023/03/03"},
    };
    Grid grid;
    FillSexagenaryList(registrations, Tables(), &grid);
    ASSERT_EQ(grid.Rows(), 4);
    ASSERT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.FixedRows(), 1);
    // The date comes back zero-padded, and the signs follow its calendar year: 5 January 2000
    // already counts as 庚・辰, though the lunar new year came later.
    const std::vector<std::vector<std::string>> expected = {
        {"氏名", "誕生日", "十干・干支", "よみ　じっかん・えと"},
        {"山田太郎", "1984/12/31", "甲・子", "きのえ・ね"},
        {"山田花子", "2000/01/05", "庚・辰", "かのえ・たつ"},
        {"佐藤", "2023/03/03", "癸・卯", "みずのと・う"},
    };
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid.Text(row, col), expected[row][col]) << row << "," << col;
    }
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(grid.Style(0, col).back, Rgb(0, 255, 255));
        EXPECT_EQ(grid.Style(1, col).back, kDefaultColor);
    }
    const int widths[] = {1500, 1500, 1500, 1800};
    const Align aligns[] = {Align::Center, Align::Center, Align::Center, Align::Left};
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(grid.ColWidth(col), widths[col]);
        EXPECT_EQ(grid.ColAlign(col), aligns[col]);
    }
    // The last column is left-aligned, but its header cell is centred by a style of its own.
    EXPECT_EQ(grid.Style(0, 3).align, Align::Center);
    EXPECT_EQ(grid.RowHeight(0), 350);
    EXPECT_EQ(grid.RowHeight(1), 400);
}

// The second category ends in a blank and so is not 誕生日: the comparison is exact, without
// trimming.
TEST(SexagenaryListTest, NoBirthdaysGiveTheHeaderAlone)
{
    Grid grid;
    FillSexagenaryList(
        {{"結婚", "A", "2000/01/01"}, {"誕生日 ", "B", "2000/01/01"}}, Tables(), &grid);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Text(0, 0), "氏名");
}

// 30 February does not exist. The row stays with its text as entered, and no signs are derived
// from the 2001 it starts with.
TEST(SexagenaryListTest, AnUnreadableDateKeepsItsTextWithoutSigns)
{
    Grid grid;
    FillSexagenaryList({{"誕生日", "A", "2001/02/30"}}, Tables(), &grid);
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Text(1, 1), "2001/02/30");
    EXPECT_EQ(grid.Text(1, 2), "");
    EXPECT_EQ(grid.Text(1, 3), "");
}

} // namespace
