#pragma once

#include "core/grid.h"

namespace memoran {

// The colours the registration table's cells carry as state.
inline constexpr Color kCellWhite = Rgb(255, 255, 255); // a normal cell
inline constexpr Color kCellCyan = Rgb(0, 255, 255); // the selected row, a confirmed cell
inline constexpr Color kCellYellow = Rgb(255, 255, 0); // a cell being written from a panel
inline constexpr Color kCellRed = Rgb(255, 0, 0); // a refused date
inline constexpr Color kCellSaveRed = Rgb(240, 0, 0); // a cell that blocks a save

// How long a cell or box shows a flash colour.
inline constexpr double kFlashSeconds = 0.2;

} // namespace memoran
