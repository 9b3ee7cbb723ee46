#include "calc/calendar_layout.h"

#include "core/font_names.h"

namespace memoran {

namespace {

constexpr int kHeaderRow = 1;
constexpr int kLastEventRow = 25;
constexpr int kBottomRow = 28;
// Label offsets: 930 is one week (spacer + day row + two event lines).
constexpr double kLabelTop = 550;
constexpr double kLabelLeft = 550;
constexpr double kWeekHeight = 930;
constexpr double kLabelWidth = 1215;
constexpr double kLabelHeight = 285;
// The icon stands at the right end of the day-number row (350 high, starting
// 40 above the label), 30 inside the cell's edges, so that it covers no event
// line and no frame; beside it the label stops 30 short of the icon.
constexpr double kIconOffset = 1010;
constexpr double kIconTop = -30;
constexpr double kIconSize = 330;
constexpr double kLabelWidthBesideIcon = 980;
// Two characters of 7 points and a little room on either side.
constexpr int kRokuyoWidth = 420;
// The frame's border width in twips, at 15 twips a pixel.
constexpr int kTodayFrameMargin = kFrameBorderWidth * 15;
const char* const kWeekdayHeaders[7] = {"日", "月", "火", "水", "木", "金", "土"};

int RowHeightFor(int row)
{
    if (row == 0 || row == kBottomRow)
        return 80;
    if (row == kHeaderRow)
        return 350;
    if (row > kLastEventRow)
        return 0;
    switch ((row - 2) % 4) {
    case 0:
        return 80; // spacer above a week
    case 1:
        return 350; // day numbers
    default:
        return 250; // event lines
    }
}

int ColWidthFor(int col)
{
    if (col == 0)
        return 90;
    if (col == kCalendarCols - 1)
        return 20;
    return col % 2 == 1 ? 1830 : 70;
}

bool IsSpacerRow(int row)
{
    return row == 0 || row == kBottomRow
        || (row >= 2 && row <= kLastEventRow && (row - 2) % 4 == 0);
}

Color DayColumnBack(int col)
{
    if (col % 2 == 0)
        return kWhite;
    if (col == 1)
        return kSundayBack;
    if (col == 13)
        return kSaturdayBack;
    return kWeekdayBack;
}

} // namespace

void BuildDayCellMap(DayCellMap* cells)
{
    DayCellMap& map = *cells;
    int col = -1;
    int row = 3;
    for (int n = 1; n <= kDayCells; ++n) {
        col += 2;
        map[n] = {row, col};
        if (col == 13) {
            col = -1;
            row += 4;
        }
    }
}

void LayOutCalendarGrid(Grid& grid)
{
    grid.BeginUpdate();
    grid.SetVisible(false);
    grid.Reset(kCalendarRows, kCalendarCols);
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    for (int row = 0; row < kCalendarRows; ++row)
        grid.SetRowHeight(row, RowHeightFor(row));
    for (int col = 0; col < kCalendarCols; ++col)
        grid.SetColWidth(col, ColWidthFor(col));

    const int last = kCalendarCols - 1;
    grid.SetFontName(kHeaderRow, 1, kHeaderRow, last, kTimesRoman);
    grid.SetFontSize(kHeaderRow, 1, kHeaderRow, last, 10);
    grid.SetBold(kHeaderRow, 1, kHeaderRow, last, true);
    for (int d = 0; d < 7; ++d)
        grid.SetText(kHeaderRow, 1 + 2 * d, kWeekdayHeaders[d]);

    // Rows 26 and 27 take no space and keep the default background.
    for (int col = 0; col < kCalendarCols; ++col) {
        for (int row = 0; row <= kBottomRow; ++row) {
            if (row == 26 || row == 27)
                continue;
            grid.SetBackColor(row, col, row, col, IsSpacerRow(row) ? kWhite : DayColumnBack(col));
        }
    }

    for (int col = 0; col < kCalendarCols; ++col)
        grid.SetColAlign(col, Align::Right);
    grid.SetCellAlign(kHeaderRow, 1, kHeaderRow, last, Align::Center);
    for (int week = 0; week < 6; ++week) {
        const int dayRow = 3 + 4 * week;
        grid.SetFontSize(dayRow, 1, dayRow, last, 11);
        grid.SetFontSize(dayRow + 1, 1, dayRow + 2, last, 8);
    }
    grid.SetCellAlign(3, 1, 27, last, Align::Left);
    grid.EndUpdate();
}

int CalendarGridWidth(const Grid& grid)
{
    return grid.ColLeft(grid.Cols()) + 100;
}

int CalendarGridHeight(const Grid& grid)
{
    return grid.RowTop(grid.Rows()) + 100;
}

GridRect HolidayLabelRect(int n, int gridWidth, bool besideIcon)
{
    const int week = (n - 1) / 7;
    const int day = (n - 1) % 7;
    const double pitch = (gridWidth - 150) / 7.0;
    return {kLabelLeft + pitch * day, kLabelTop + kWeekHeight * week,
        besideIcon ? kLabelWidthBesideIcon : kLabelWidth, kLabelHeight};
}

GridRect IconRect(int n, int gridWidth)
{
    const GridRect label = HolidayLabelRect(n, gridWidth, true);
    return {label.left + kIconOffset, label.top + kIconTop, kIconSize, kIconSize};
}

namespace {
// The day-number row and its two event lines.
int DayCellHeight(const Grid& grid, CellPos cell)
{
    return grid.RowHeight(cell.row) + grid.RowHeight(cell.row + 1) + grid.RowHeight(cell.row + 2);
}

GridRect AroundCell(const Grid& grid, CellPos cell, int margin)
{
    return {double(grid.ColLeft(cell.col) - margin), double(grid.RowTop(cell.row) - margin),
        double(grid.ColWidth(cell.col) + 2 * margin),
        double(DayCellHeight(grid, cell) + 2 * margin)};
}
} // namespace

GridRect DayCellRect(const Grid& grid, CellPos cell)
{
    return AroundCell(grid, cell, 0);
}

GridRect RokuyoRect(const Grid& grid, CellPos cell)
{
    const int line = cell.row + 2;
    return {double(grid.ColLeft(cell.col) + grid.ColWidth(cell.col) - kRokuyoWidth),
        double(grid.RowTop(line)), double(kRokuyoWidth), double(grid.RowHeight(line))};
}

GridRect TodayFrameRect(const Grid& grid, CellPos cell)
{
    // The border (4 px, 60 twips) lies in the white gap around the cell (at
    // least 70 wide, 80 high), so that it covers no digit or line of the day.
    return AroundCell(grid, cell, kTodayFrameMargin);
}

GridRect SelectionFrameRect(const Grid& grid, CellPos cell)
{
    return AroundCell(grid, cell, 40);
}

int DayCellAt(int gridRow, int gridCol)
{
    if (gridRow <= 0 || gridCol < 0)
        return 0;
    const int week = (gridRow - 2) / 4 + 1;
    const int day = gridCol / 2 + 1;
    // The right margin column lies beyond Saturday, not on next week's Sunday.
    if (day > 7)
        return 0;
    const int n = day + 7 * (week - 1);
    return n >= 1 && n <= kDayCells ? n : 0;
}

} // namespace memoran
