#pragma once

#include "core/grid.h"

#include <array>

namespace memoran {

// Grid row and column of a calendar day cell's day-number position.
struct CellPos
{
    int row = 0;
    int col = 0;
};

// Day cells 1..42 (index 0 unused).
using DayCellMap = std::array<CellPos, 43>;

// A rectangle in twips, in the calendar grid's own coordinates.
struct GridRect
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool operator==(const GridRect&) const = default;
};

inline constexpr int kCalendarRows = 29;
inline constexpr int kCalendarCols = 15;
inline constexpr int kDayCells = 42;
inline constexpr Color kSundayBack = Rgb(255, 201, 199);
inline constexpr Color kWeekdayBack = Rgb(236, 236, 236);
inline constexpr Color kSaturdayBack = Rgb(199, 214, 243);
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kTodayFrameColor = Rgb(255, 255, 0);
inline constexpr Color kSelectionFrameColor = Rgb(0, 183, 240);
inline constexpr int kFrameBorderWidth = 4;

// Day cells 1..42 in reading order, six weeks of seven days from Sunday:
// the grid row and column of each day number.
void BuildDayCellMap(DayCellMap* map);

// Hides and clears the grid, then sets its counts, sizes, colours, fonts,
// alignment and the weekday header. The grid stays hidden until the first fill.
void LayOutCalendarGrid(Grid& grid);

// The grid's own size: the sums of its column widths and row heights plus 100.
int CalendarGridWidth(const Grid& grid);
int CalendarGridHeight(const Grid& grid);

// Overlays of day cell n (1..42) in its day-number row: the holiday label,
// shorter when the day shows an icon, and the icon at the row's right end.
GridRect HolidayLabelRect(int n, int gridWidth, bool besideIcon);
GridRect IconRect(int n, int gridWidth);
// The day-number row and its two event lines of a day cell.
GridRect DayCellRect(const Grid& grid, CellPos cell);
// The 六曜 of a day: the right end of its second event line, the corner that
// neither the day number, the holiday label, the icon nor a short first
// occasion reaches; a second occasion's line stops short of it.
GridRect RokuyoRect(const Grid& grid, CellPos cell);
// The today frame stands just outside the day cell, its border filling the
// gap; the selection frame 40 outside.
GridRect TodayFrameRect(const Grid& grid, CellPos cell);
GridRect SelectionFrameRect(const Grid& grid, CellPos cell);

// The day cell under a press at grid row and column (the header row counts as
// week 1); 0 when the press is outside the 42 cells.
int DayCellAt(int gridRow, int gridCol);

} // namespace memoran
