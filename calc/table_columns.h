#pragma once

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

} // namespace memoran
