/*
 * Checks the geometry of a month calendar: a grid of 29 rows and 15 columns that holds six weeks
 * of seven day cells, and the rectangles drawn over it. The fixture lays out one grid for each
 * test. The rectangle tests take a cell's place from BuildDayCellMap, work out its bounds from the
 * grid's own rows and columns, and use Overlap and Contains to show that frames, labels and icons
 * stay where they belong. DayCellAt is tested for the way back, from a pressed row and column to a
 * cell number.
 */
#include "calc/calendar_layout.h"

#include <gtest/gtest.h>

namespace memoran {
namespace {

// Cells count from 1, row by row. The number row of cell n is 3 + 4 * ((n - 1) / 7) and its column
// 1 + 2 * ((n - 1) % 7): cell 18 gives 3 + 4 * 2 = 11 and 1 + 2 * 3 = 7.
struct CellMapCase
{
    int cell;
    int row;
    int col;
};

class CellMapTest : public ::testing::TestWithParam<CellMapCase>
{
};

TEST_P(CellMapTest, DayNumberPosition)
{
    DayCellMap map {};
    BuildDayCellMap(&map);
    EXPECT_EQ(map[GetParam().cell].row, GetParam().row);
    EXPECT_EQ(map[GetParam().cell].col, GetParam().col);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellMapTest,
    ::testing::Values(CellMapCase {1, 3, 1}, CellMapCase {7, 3, 13}, CellMapCase {8, 7, 1},
        CellMapCase {18, 11, 7}, CellMapCase {36, 23, 1}, CellMapCase {42, 23, 13}));

class CalendarGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from a small, visible grid with text in it, so the tests also show that the
        // layout replaces size, content and visibility.
        grid.Reset(3, 3);
        grid.SetText(0, 0, "left over");
        grid.SetVisible(true);
        LayOutCalendarGrid(grid);
    }
    Grid grid;
};

TEST_F(CalendarGridTest, CountsSizesAndHidden)
{
    EXPECT_EQ(grid.Rows(), 29);
    EXPECT_EQ(grid.Cols(), 15);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_FALSE(grid.Visible());
    EXPECT_EQ(grid.Text(0, 0), "");
    // The columns below add up to 13340 and the rows to 6090; both functions return 100 more than
    // that sum.
    EXPECT_EQ(CalendarGridWidth(grid), 13440);
    EXPECT_EQ(CalendarGridHeight(grid), 6190);

    // Margin, weekday header and gap come first. Each week then takes a number row of 350 and two
    // event rows of 250, with a gap of 80 between weeks.
    const int heights[29] = {80, 350, 80, 350, 250, 250, 80, 350, 250, 250, 80, 350, 250, 250, 80,
        350, 250, 250, 80, 350, 250, 250, 80, 350, 250, 250, 0, 0, 80};
    for (int row = 0; row < 29; ++row)
        EXPECT_EQ(grid.RowHeight(row), heights[row]) << "row " << row;
    const int widths[15]
        = {90, 1830, 70, 1830, 70, 1830, 70, 1830, 70, 1830, 70, 1830, 70, 1830, 20};
    for (int col = 0; col < 15; ++col)
        EXPECT_EQ(grid.ColWidth(col), widths[col]) << "col " << col;
    // Rows 26 and 27 take no space: the bottom margin follows row 25 directly.
    EXPECT_EQ(grid.RowTop(28), grid.RowTop(25) + 250);
}

TEST_F(CalendarGridTest, HeaderTextsAndFonts)
{
    const char* names[7] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int d = 0; d < 7; ++d) {
        // Days stand in the odd columns 1 to 13; the even columns between them are gaps.
        const int col = 1 + 2 * d;
        EXPECT_EQ(grid.Text(1, col), names[d]);
        EXPECT_EQ(grid.Style(1, col).fontName, "Times Roman");
        EXPECT_EQ(grid.Style(1, col).fontSize, 10);
        EXPECT_EQ(grid.Style(1, col).bold, 1);
        EXPECT_EQ(grid.Style(1, col).align, Align::Center);
    }
    // Rows 7 and 8 stand for the two kinds of row in a week: the day number is larger than the
    // event lines below it.
    EXPECT_EQ(grid.Style(7, 3).fontSize, 11);
    EXPECT_EQ(grid.Style(8, 3).fontSize, 8);
    EXPECT_EQ(grid.Style(25, 13).fontSize, 8);
    EXPECT_EQ(grid.Style(7, 3).align, Align::Left);
    EXPECT_EQ(grid.ColAlign(0), Align::Right);
}

// A cell and its expected background. Header and day cells take the colour of their weekday, gaps
// and margins are white, and the hidden row 26 keeps the default.
struct BackCase
{
    int row;
    int col;
    Color back;
};

class CalendarBackTest : public CalendarGridTest, public ::testing::WithParamInterface<BackCase>
{
};

TEST_P(CalendarBackTest, Colour)
{
    EXPECT_EQ(grid.Style(GetParam().row, GetParam().col).back, GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(Cells, CalendarBackTest,
    ::testing::Values(BackCase {0, 1, kWhite}, BackCase {1, 1, kSundayBack},
        BackCase {1, 2, kWhite}, BackCase {2, 5, kWhite}, BackCase {3, 1, kSundayBack},
        BackCase {4, 3, kWeekdayBack}, BackCase {5, 11, kWeekdayBack}, BackCase {6, 13, kWhite},
        BackCase {9, 13, kSaturdayBack}, BackCase {25, 13, kSaturdayBack}, BackCase {22, 1, kWhite},
        BackCase {28, 7, kWhite}, BackCase {24, 14, kWhite}, BackCase {26, 1, kDefaultColor}));

TEST_F(CalendarGridTest, FrameRectangles)
{
    const CellPos first {3, 1};
    // Column 1 starts after the 90 margin; row 3 after 80 + 350 + 80.
    EXPECT_EQ(SelectionFrameRect(grid, first), (GridRect {50, 470, 1910, 930}));
    // This frame reaches 60 beyond the cell on each side, so it encloses the selection frame.
    EXPECT_EQ(TodayFrameRect(grid, first), (GridRect {30, 450, 1950, 970}));
    const CellPos last {23, 13};
    EXPECT_EQ(TodayFrameRect(grid, last).left, grid.ColLeft(13) - 60);
    EXPECT_EQ(TodayFrameRect(grid, last).top, grid.RowTop(23) - 60);
}

// The day cell's own rectangle: its day-number row and two event lines.
GridRect CellRect(const Grid& grid, CellPos cell)
{
    // Row + 3 is the first row after the cell, so the height is 350 + 250 + 250 = 850.
    return {double(grid.ColLeft(cell.col)), double(grid.RowTop(cell.row)),
        double(grid.ColWidth(cell.col)), double(grid.RowTop(cell.row + 3) - grid.RowTop(cell.row))};
}

// The comparisons are strict, so rectangles that only touch at an edge do not overlap.
bool Overlap(const GridRect& a, const GridRect& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
        && b.top < a.top + a.height;
}

// Shared edges count as contained, so a rectangle contains itself.
bool Contains(const GridRect& outer, const GridRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top
        && inner.left + inner.width <= outer.left + outer.width
        && inner.top + inner.height <= outer.top + outer.height;
}

// The frame reaches 60 outwards while the gaps are 70 wide and 80 high, which leaves 10 and 20 to
// the neighbours. A wider frame or a narrower gap fails here.
TEST_F(CalendarGridTest, TodayFrameCoversNoDayCell)
{
    DayCellMap map {};
    BuildDayCellMap(&map);
    const double border = kFrameBorderWidth * 15.0;
    // The full size, not the sum of the columns: the frame of a Saturday ends at 13380, beyond the
    // 13340 of the columns.
    const GridRect view {0, 0, double(CalendarGridWidth(grid)), double(CalendarGridHeight(grid))};
    for (int n = 1; n <= kDayCells; ++n) {
        const GridRect frame = TodayFrameRect(grid, map[n]);
        // The area within the border. The day cell must fit into it, so that the border does not
        // cover the cell's own text.
        const GridRect inside {frame.left + border, frame.top + border, frame.width - 2 * border,
            frame.height - 2 * border};
        EXPECT_TRUE(Contains(inside, CellRect(grid, map[n]))) << "cell " << n;
        EXPECT_TRUE(Contains(view, frame)) << "cell " << n;
        for (int other = 1; other <= kDayCells; ++other) {
            if (other != n) {
                EXPECT_FALSE(Overlap(frame, CellRect(grid, map[other])))
                    << "cell " << n << " over " << other;
            }
        }
    }
}

TEST(CalendarOverlayTest, LabelAndIconPlaces)
{
    const GridRect first = HolidayLabelRect(1, 13440, false);
    EXPECT_EQ(first, (GridRect {550, 550, 1215, 285}));
    // With the flag set the label is 980 wide instead of 1215, so it ends 30 before the icon,
    // which starts 1010 to the right of the label's left edge.
    EXPECT_EQ(HolidayLabelRect(1, 13440, true), (GridRect {550, 550, 980, 285}));
    const GridRect ninth = HolidayLabelRect(9, 13440, false);
    // Cell 9 is the second day of the second week, one step right and one down. The step across is
    // a seventh of the width less 150, about 1898.57, hence the floating-point comparison.
    EXPECT_DOUBLE_EQ(ninth.left, 550 + (13440 - 150) / 7.0);
    EXPECT_DOUBLE_EQ(ninth.top, 550 + 930);
    const GridRect icon = IconRect(9, 13440);
    EXPECT_DOUBLE_EQ(icon.left, ninth.left + 1010);
    EXPECT_DOUBLE_EQ(icon.top, ninth.top - 30);
    EXPECT_DOUBLE_EQ(icon.width, 330);
    EXPECT_DOUBLE_EQ(icon.height, 330);
}

// Every day's icon stays in its own day-number row, clear of the event lines
// and of the label beside it; the label stays in the row too.
TEST_F(CalendarGridTest, IconCoversNoTextOfTheDay)
{
    DayCellMap map {};
    BuildDayCellMap(&map);
    const int width = CalendarGridWidth(grid);
    // The overlays step by about 1898.57 while the columns step by 1900, so they drift left by
    // almost 9 until Saturday. That is why each cell is checked and not just the first.
    for (int n = 1; n <= kDayCells; ++n) {
        const CellPos pos = map[n];
        const GridRect numberRow {double(grid.ColLeft(pos.col)), double(grid.RowTop(pos.row)),
            double(grid.ColWidth(pos.col)), double(grid.RowHeight(pos.row))};
        // The two event rows below the day number, 500 high together.
        const GridRect lines {numberRow.left, numberRow.top + numberRow.height, numberRow.width,
            double(grid.RowTop(pos.row + 3) - grid.RowTop(pos.row + 1))};
        const GridRect icon = IconRect(n, width);
        const GridRect label = HolidayLabelRect(n, width, true);
        EXPECT_TRUE(Contains(numberRow, icon)) << "cell " << n;
        EXPECT_FALSE(Overlap(icon, lines)) << "cell " << n;
        EXPECT_FALSE(Overlap(icon, label)) << "cell " << n;
        EXPECT_TRUE(Contains(numberRow, label)) << "cell " << n;
        // The wide label may run under the icon's place, so for this form only the row is checked.
        EXPECT_TRUE(Contains(numberRow, HolidayLabelRect(n, width, false))) << "cell " << n;
    }
}

// The 六曜 sits in the bottom right corner of its own cell: in the second
// event line, clear of the day-number row with its label and icon.
TEST_F(CalendarGridTest, RokuyoInTheCellsFreeCorner)
{
    DayCellMap map {};
    BuildDayCellMap(&map);
    const int width = CalendarGridWidth(grid);
    for (int n = 1; n <= kDayCells; ++n) {
        const CellPos pos = map[n];
        const GridRect cell = CellRect(grid, pos);
        // Ties DayCellRect to the rectangle that these tests work out themselves.
        EXPECT_EQ(DayCellRect(grid, pos), cell) << "cell " << n;
        const GridRect rokuyo = RokuyoRect(grid, pos);
        const GridRect secondLine {cell.left, double(grid.RowTop(pos.row + 2)), cell.width,
            double(grid.RowHeight(pos.row + 2))};
        EXPECT_TRUE(Contains(secondLine, rokuyo)) << "cell " << n;
        // The right and bottom edges coincide with those of the cell, which puts the rectangle
        // exactly in the corner.
        EXPECT_DOUBLE_EQ(rokuyo.left + rokuyo.width, cell.left + cell.width) << "cell " << n;
        EXPECT_DOUBLE_EQ(rokuyo.top + rokuyo.height, cell.top + cell.height) << "cell " << n;
        // Less than a third of the cell's width, so most of the second event line stays free for
        // its text.
        EXPECT_LT(rokuyo.width, cell.width / 3) << "cell " << n;
        EXPECT_FALSE(Overlap(rokuyo, IconRect(n, width))) << "cell " << n;
        EXPECT_FALSE(Overlap(rokuyo, HolidayLabelRect(n, width, false))) << "cell " << n;
    }
}

// A pressed grid position and the cell number expected for it, with 0 for no cell.
struct PressCase
{
    int row;
    int col;
    int cell;
};

class DayCellAtTest : public ::testing::TestWithParam<PressCase>
{
};

// A gap column counts for the day to its right, so row 5, column 2 gives cell 2. Column 14 has no
// day to its right and must give 0, not the first cell of the next week.
TEST_P(DayCellAtTest, Cell)
{
    EXPECT_EQ(DayCellAt(GetParam().row, GetParam().col), GetParam().cell);
}

// The weekday header counts as week 1; the margins outside the weeks select nothing,
// the right margin beside Saturday included.
INSTANTIATE_TEST_SUITE_P(Presses, DayCellAtTest,
    ::testing::Values(PressCase {1, 7, 4}, PressCase {3, 1, 1}, PressCase {5, 2, 2},
        PressCase {7, 1, 8}, PressCase {25, 13, 42}, PressCase {0, 3, 0}, PressCase {28, 3, 0},
        PressCase {3, 14, 0}, PressCase {4, -1, 0}));

} // namespace
} // namespace memoran
