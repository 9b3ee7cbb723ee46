#pragma once

#include "core/grid.h"
#include "core/messages.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace memoran {

// One face photo and the person name linked to it (empty when unlinked).
struct PhotoEntry
{
    std::string fileName;
    std::string name;
};

// Grid row and column of a calendar day cell's day-number position.
struct CellPos
{
    int row = 0;
    int col = 0;
};

// The one process-wide record. Every part of the program reads and writes it
// directly from the user-interface thread.
struct AppState
{
    std::int16_t UnsavedEdits = 0; // 0, or 9 while registration edits are unsaved
    std::int32_t MasterCount = 0; // records in the master file
    // The master file could not be read: the table is not its content, so it
    // must never be saved over it.
    bool MasterUnreadable = false;
    std::int32_t DbCount = 0; // records in the anniversary database file
    std::string CurrentYear; // month shown on the calendar, digits without leading zeros
    std::string CurrentMonth;
    std::int16_t FirstYear = 2011; // navigable year range, widened by the data
    std::int16_t LastYear = 2035;
    std::string PhotoFolder; // program folder + "顔写真書庫/"
    std::string ShowComment = "ON"; // "ON" / "OFF"
    std::string ShowUpcoming = "ON";
    std::int16_t UpcomingRangeDays = 14;
    int LastAnswer = 0; // answer code of the most recent box
    MessageLineBuffer MessageLines;

    // Calculation tables: readings of the stems at index + 10, of the
    // branches at index + 13.
    std::array<std::string, 20> StemTable;
    std::array<std::string, 26> BranchTable;
    std::array<std::string, 54> CommentTable; // 1..53
    std::int16_t CommentCount = 0;
    std::array<std::string, 69> LogicList; // 1..68
    std::int16_t LogicCount = 0;

    std::array<CellPos, 43> DayCellMap; // day cells 1..42

    std::vector<PhotoEntry> PhotoLinkList; // the link file's records, in file order

    Grid MasterTable; // the registrations, as the registration screen edits them
    Grid AnniversaryTable; // the generated occasions, sorted by date after loading
};

AppState& App();
// Puts every member back to its start value (tests).
void ResetAppState();

} // namespace memoran
