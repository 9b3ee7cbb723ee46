/*
 * Checks the contents of a month sheet of 42 day cells, numbered from 1 with Sunday first.
 * ComputeMonthFill works out dates, holidays, anniversary lines and today's cell from a Grid of
 * occasions, AddKyurekiDates adds lunar dates in a separate pass, and ApplyMonthFill writes the
 * result into a laid-out calendar grid. Expected cells follow from the weekday of the first: if
 * day 1 is in cell k, day d is in cell k + d - 1.
 */
#include "calc/month_fill.h"

#include "calc/calendar_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace memoran {
namespace {

struct TestOccasion
{
    std::string date;
    std::string name;
    std::string label;
    std::string icon;
};

// An anniversary table with the columns the loader gives it.
void FillTable(Grid& table, const std::vector<TestOccasion>& rows)
{
    // Row 0 is the header, so occasion i goes to row i + 1. Column 4 stays empty because the icon
    // is read from column 5.
    table.Reset(int(rows.size()) + 1, 6);
    table.SetFixedRows(1);
    for (int i = 0; i < int(rows.size()); ++i) {
        table.SetText(i + 1, 0, std::to_string(i + 1));
        table.SetText(i + 1, 1, rows[i].date);
        table.SetText(i + 1, 2, rows[i].name);
        table.SetText(i + 1, 3, rows[i].label);
        table.SetText(i + 1, 5, rows[i].icon);
    }
}

Ymd Day(int y, int m, int d)
{
    return MakeDate(y, m, d);
}

// The default today lies far from the months tested, so no cell is marked as today unless a test
// asks for it.
MonthFill Fill(int year, int month, const Grid& table, Ymd today = Day(2000, 1, 1))
{
    // A failed EXPECT does not stop the test, so value_or supplies an empty fill where reading the
    // optional directly would be undefined.
    auto fill = ComputeMonthFill(year, month, today, table);
    EXPECT_TRUE(fill.has_value());
    return fill.value_or(MonthFill {});
}

TEST(MonthFillTest, FebruaryStartingOnSunday)
{
    Grid table;
    FillTable(table, {});
    const MonthFill fill = Fill(2015, 2, table);
    EXPECT_EQ(fill.cells[1].date, "2015/02/01");
    EXPECT_EQ(fill.cells[1].dayText, "1");
    EXPECT_EQ(fill.cells[28].dayText, "28");
    EXPECT_EQ(fill.cells[11].holiday, "建国記念日");
    // February 2015 fills exactly cells 1 to 28, so the other two weeks belong to March: they
    // carry dates, but no day number or holiday name.
    for (int n = 29; n <= 42; ++n) {
        EXPECT_EQ(fill.cells[n].date.substr(0, 8), "2015/03/") << n;
        EXPECT_EQ(fill.cells[n].dayText, "") << n;
        EXPECT_EQ(fill.cells[n].holiday, "") << n;
    }
    // A neighbouring month's Sunday keeps its colour without number or name.
    EXPECT_TRUE(fill.cells[29].red);
}

TEST(MonthFillTest, SixWeekMonth)
{
    Grid table;
    FillTable(table, {});
    // 1 August 2015 is a Saturday, so day d stands in cell d + 6 and the 31st reaches cell 37, in
    // the sixth week.
    const MonthFill fill = Fill(2015, 8, table);
    EXPECT_EQ(fill.cells[1].date, "2015/07/26");
    EXPECT_EQ(fill.cells[7].dayText, "1");
    EXPECT_EQ(fill.cells[37].dayText, "31");
    EXPECT_EQ(fill.cells[37].date, "2015/08/31");
    EXPECT_EQ(fill.cells[38].dayText, "");
}

struct ColourCase
{
    int cell;
    bool red;
    const char* holiday;
};

class January2012Test : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(January2012Test, DayColour)
{
    Grid table;
    FillTable(table, {});
    const MonthFill fill = Fill(2012, 1, table);
    EXPECT_EQ(fill.cells[GetParam().cell].red, GetParam().red);
    EXPECT_EQ(fill.cells[GetParam().cell].holiday, GetParam().holiday);
}

// 2012-01-01 is a Sunday: 元日, then 振替休日; 8 January is an ordinary
// Sunday, 7 January a Saturday, 9 January 成人の日.
INSTANTIATE_TEST_SUITE_P(Days, January2012Test,
    ::testing::Values(ColourCase {1, true, "元日"}, ColourCase {2, true, "振替休日"},
        ColourCase {8, true, ""}, ColourCase {7, false, ""}, ColourCase {9, true, "成人の日"},
        ColourCase {10, false, ""}));

TEST(MonthFillTest, YearsOutsideTheHolidayTableHaveNoHolidays)
{
    Grid table;
    FillTable(table, {});
    // Outside the table's years not even Sundays are red, so the colour depends on the table
    // covering the year and not on the weekday alone.
    for (int year : {2010, 2040, 1950}) {
        const MonthFill fill = Fill(year, 1, table);
        for (int n = 1; n <= 42; ++n) {
            EXPECT_FALSE(fill.cells[n].red) << year << " cell " << n;
            EXPECT_EQ(fill.cells[n].holiday, "");
        }
    }
}

TEST(MonthFillTest, AnniversaryLinesMarksAndIcon)
{
    Grid table;
    FillTable(table,
        {
            {"2015/05/10", "山田太郎", "誕生日", ""},
            {"2015/05/03", "甲", "一", "0"},
            {"2015/05/03", "乙", "二", "4"},
            {"2015/05/03", "丙", "三", "5"},
            {"2015/04/30", "外", "月外", "7"},
            {"2015/05/20", "丁", "一", "3"},
            {"2015/05/20", "戊", "二", "2"},
            {"2015/05/20", "己", "三", ""},
            {"2015/05/20", "庚", "四", ""},
            {"2015/05/20", "辛", "五", ""},
            {"", "空", "空", "1"},
            {"2015/5/31", "短", "日付", "6"},
            {"2015/06/01", "後", "月外", "8"},
        });
    table.SetRowHidden(1, true); // rows hidden by a search still count
    // The rows are not in date order, one has no date and one has a short date, so the fill must
    // place each row by its own date and skip what lies outside May.
    const MonthFill fill = Fill(2015, 5, table);
    // 1 May 2015 is a Friday: cell 6.
    const DayCellFill& third = fill.cells[8];
    EXPECT_EQ(third.date, "2015/05/03");
    EXPECT_EQ(third.line1, "甲 一");
    // The 3rd has three entries: the first two take the lines, and the third shows only as one
    // mark. The five entries of the 20th leave three marks in the same way.
    EXPECT_EQ(third.line2, "乙 二 ◇");
    // The icon is that of the first line, even when it has none.
    EXPECT_EQ(third.icon, 0);
    const DayCellFill& twentieth = fill.cells[25];
    EXPECT_EQ(twentieth.line1, "丁 一");
    EXPECT_EQ(twentieth.line2, "戊 二 ◇ ◇ ◇");
    EXPECT_EQ(twentieth.icon, 3);
    // The marks the lines end with are found again, for a screen to keep them.
    EXPECT_EQ(MoreEntriesMarks(third.line2), " ◇");
    EXPECT_EQ(MoreEntriesMarks(twentieth.line2), " ◇ ◇ ◇");
    EXPECT_EQ(MoreEntriesMarks(twentieth.line1), "");
    EXPECT_EQ(fill.cells[15].line1, "山田太郎 誕生日");
    // The short date 2015/5/31 is read as a date and not compared as text, so it lands in cell 6 +
    // 30 = 36.
    EXPECT_EQ(fill.cells[36].line1, "短 日付");
    EXPECT_EQ(fill.cells[36].icon, 6);
    // Neither the day before nor the day after the month is written.
    EXPECT_EQ(fill.cells[5].line1, "");
    // Cells 5 and 37 are 30 April and 1 June. Both have an occasion in the table, yet their lines
    // stay empty.
    EXPECT_EQ(fill.cells[37].line1, "");
}

struct MarksCase
{
    const char* line;
    const char* marks;
};

class MoreEntriesMarksTest : public ::testing::TestWithParam<MarksCase>
{
};

TEST_P(MoreEntriesMarksTest, TrailingMarks)
{
    EXPECT_EQ(MoreEntriesMarks(GetParam().line), GetParam().marks);
}

// Only whole " ◇" at the end count: a mark inside the text or without its
// space is the text's own.
INSTANTIATE_TEST_SUITE_P(Lines, MoreEntriesMarksTest,
    ::testing::Values(MarksCase {"", ""}, MarksCase {"乙 二", ""}, MarksCase {"乙 二 ◇", " ◇"},
        MarksCase {"乙 ◇ 二", ""}, MarksCase {"乙◇", ""}, MarksCase {"◇", ""},
        MarksCase {" ◇ ◇", " ◇ ◇"}, MarksCase {"乙◇ ◇", " ◇"}));

TEST(MonthFillTest, TodayOnANeighbouringMonthsDay)
{
    Grid table;
    FillTable(table, {});
    const MonthFill fill = Fill(2020, 2, table, Day(2020, 1, 30));
    // 1 February 2020 is a Saturday in cell 7, so 30 January is two cells earlier, in cell 5.
    // Today is found on a neighbouring month's day although that cell shows no number.
    EXPECT_EQ(fill.todayCell, 5);
    EXPECT_EQ(fill.cells[5].date, "2020/01/30");
    EXPECT_EQ(fill.cells[5].dayText, "");
    // The April sheet does not reach back to January; 0 means that no cell is today.
    EXPECT_EQ(Fill(2020, 4, table, Day(2020, 1, 30)).todayCell, 0);
}

TEST(MonthFillTest, KyurekiDatesOfAllCells)
{
    Grid table;
    FillTable(table, {});
    // February 2026: 旧正月 on Tuesday the 17th (cell 17); cell 1 is 1 February.
    MonthFill fill = Fill(2026, 2, table);
    // ComputeMonthFill leaves the lunar dates unset; they appear only after AddKyurekiDates.
    for (const DayCellFill& cell : fill.cells)
        EXPECT_FALSE(cell.kyureki);
    AddKyurekiDates(fill);
    EXPECT_EQ(fill.cells[17].kyureki, (KyurekiDate {2026, 1, false, 1}));
    EXPECT_EQ(fill.cells[16].kyureki, (KyurekiDate {2025, 12, false, 29}));
    // Neighbouring months' days get a lunar date too. ParseDate is dereferenced unchecked, which
    // needs every cell to hold a valid date.
    for (int n = 1; n <= kDayCells; ++n) {
        EXPECT_EQ(fill.cells[n].kyureki, KyurekiDateOf(*ParseDate(fill.cells[n].date)))
            << fill.cells[n].date;
        EXPECT_TRUE(fill.cells[n].kyureki) << fill.cells[n].date;
    }

    // December 1911..January 1912 in one sheet: the cells before 1912 get none.
    MonthFill early = Fill(1912, 1, table);
    AddKyurekiDates(early);
    // 1 January 1912 is a Monday in cell 2, so this one sheet holds the last day without a lunar
    // date and the first day with one.
    EXPECT_EQ(early.cells[1].date, "1911/12/31");
    EXPECT_FALSE(early.cells[1].kyureki);
    EXPECT_TRUE(early.cells[2].kyureki);
}

TEST(MonthFillTest, InvalidMonthGivesNothing)
{
    Grid table;
    FillTable(table, {});
    // A month outside 1..12 gives an empty optional and does not roll over into the next or
    // previous year.
    EXPECT_FALSE(ComputeMonthFill(2015, 13, Day(2015, 1, 1), table).has_value());
    EXPECT_FALSE(ComputeMonthFill(2015, 0, Day(2015, 1, 1), table).has_value());
}

TEST(MonthFillTest, ApplyingTwiceGivesTheSamePicture)
{
    DayCellMap map {};
    BuildDayCellMap(&map);
    Grid table;
    FillTable(table, {{"2012/01/09", "花子", "誕生日", "1"}, {"2012/02/11", "次", "月", ""}});
    Grid once;
    LayOutCalendarGrid(once);
    const MonthFill january = Fill(2012, 1, table, Day(2012, 1, 9));
    ApplyMonthFill(january, once, map);

    Grid twice;
    LayOutCalendarGrid(twice);
    // February goes in first so that its numbers, lines and colours are there to be overwritten.
    // January then has to clear what it does not fill, and its second application must change
    // nothing.
    ApplyMonthFill(Fill(2012, 2, table), twice, map);
    ApplyMonthFill(january, twice, map);
    ApplyMonthFill(january, twice, map);

    for (int row = 0; row < once.Rows(); ++row) {
        for (int col = 0; col < once.Cols(); ++col) {
            EXPECT_EQ(once.Text(row, col), twice.Text(row, col)) << row << "," << col;
            EXPECT_EQ(once.Style(row, col), twice.Style(row, col)) << row << "," << col;
        }
    }
    EXPECT_TRUE(once.Visible());
    // 9 January 2012 (成人の日) is cell 9: red, bold, size 13; its anniversary blue.
    const CellPos ninth = map[9];
    EXPECT_EQ(once.Text(ninth.row, ninth.col), "9");
    EXPECT_EQ(once.Style(ninth.row, ninth.col).fore, kHolidayRed);
    EXPECT_EQ(once.Style(ninth.row, ninth.col).bold, 1);
    EXPECT_EQ(once.Style(ninth.row, ninth.col).fontSize, 13);
    // The anniversary line stands in the grid row directly below the day number, in the same
    // column.
    EXPECT_EQ(once.Text(ninth.row + 1, ninth.col), "花子 誕生日");
    EXPECT_EQ(once.Style(ninth.row + 1, ninth.col).fore, kAnniversaryBlue);
    // Today was given as 9 January, so applying the fill also moves the grid's current cell to
    // that day.
    EXPECT_EQ(once.Row(), ninth.row);
    EXPECT_EQ(once.Col(), ninth.col);
    const CellPos saturday = map[7];
    EXPECT_EQ(once.Style(saturday.row, saturday.col).fore, kDayBlack);
    EXPECT_EQ(once.Style(saturday.row, saturday.col).bold, 0);
}

} // namespace
} // namespace memoran
