#pragma once

#include "core/grid.h"

#include <array>

namespace memoran {

// Columns of the MasterTable: the row number, the four typed or picked
// fields, the icon picture, then two hidden columns.
enum MasterColumn : int {
    kMasterColRow = 0,
    kMasterColCategory = 1,
    kMasterColName = 2,
    kMasterColDate = 3,
    kMasterColFrequency = 4,
    kMasterColIcon = 5, // the picture; its text is hidden under it
    kMasterColIconNumber = 6,
    kMasterColRecord = 7,
    kMasterColCount = 8,
};

// Columns of the anniversary table, the same as the database record's fields.
enum DbColumn : int {
    kDbColRow = 0,
    kDbColDate = 1,
    kDbColName = 2,
    kDbColLabel = 3,
    kDbColElapsed = 4,
    kDbColIconNumber = 5,
    kDbColCount = 6,
};

// How the list shows the anniversary table's columns.
struct DbColumnLook
{
    const char* header;
    int width; // twips; 0: the table's default
    Align align;
    bool hidden;
};

inline constexpr std::array<DbColumnLook, kDbColCount> kDbColumnLooks = {{
    {"", 800, Align::Right, false},
    {"年月日", 1800, Align::Center, false},
    {"氏名", 2500, Align::Left, false},
    {"区分", 2500, Align::Left, false},
    {"経過年", 1000, Align::Right, false}, // the table component's default width
    {"IconNo", 0, Align::Default, true},
}};
// Row heights of the list in twips.
inline constexpr int kDbHeaderHeight = 350;
inline constexpr int kDbRowHeight = 400;

} // namespace memoran
