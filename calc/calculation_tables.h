#pragma once

#include <array>
#include <string>

namespace memoran {

// The constant tables of the calculation: the sexagenary signs, the comment
// texts and the calculation-logic list. Stem of year y: stemTable[y % 10],
// its reading at + 10; branch: branchTable[(y + 8) % 12 + 1], its reading at
// + 13.
struct CalculationTables
{
    std::array<std::string, 20> stemTable; // StemTable
    std::array<std::string, 26> branchTable; // BranchTable
    std::array<std::string, 54> commentTable; // CommentTable, 1..53
    int commentCount = 0;
    std::array<std::string, 69> logicList; // LogicList, 1..68
    int logicCount = 0;
};

void BuildCalculationTables(CalculationTables* tables);

} // namespace memoran
