#pragma once

#include "core/grid.h"

#include <string>

class QLineEdit;

namespace memoran {

// The MasterTable cell the input panels write into: the last data cell the
// user pressed; row 0 before the first press and after a save or a delete.
struct SelectedCell
{
    int row = 0;
    int col = 0;
};

void PaintCell(Grid& table, int row, int col, Color colour);
// Every data cell, rows 1 to the last, columns 1 to the last.
void PaintDataCells(Grid& table, Color colour);
// Yellow, the text, 0.2 s, cyan.
void WriteFlash(Grid& table, int row, int col, const std::string& text);
// The icon's picture in the row's icon cell and its number beside it.
void ShowIconOnRow(Grid& table, int row, int n);
// Straight into the selected cell, no flash; nothing before the first press.
void WriteSelectedCell(Grid& table, const SelectedCell& cell, const std::string& text);

// The box takes no more than the master's text fields hold in code page 932.
void LimitToMasterField(QLineEdit* box);

} // namespace memoran
