#pragma once

namespace memoran {

// Fills AppState's StemTable, BranchTable, CommentTable and CommentCount,
// LogicList and LogicCount. Stem of year y: StemTable[y % 10], its reading at
// + 10; branch: BranchTable[(y + 8) % 12 + 1], its reading at + 13.
void BuildCalculationTables();

} // namespace memoran
