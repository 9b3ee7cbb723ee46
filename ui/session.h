#pragma once

#include "calc/calculation_tables.h"
#include "calc/calendar_layout.h"
#include "calc/records.h"
#include "core/data_folder.h"
#include "core/messages.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "store/settings_file.h"
#include "ui/display_options.h"

#include <string>
#include <vector>

namespace memoran {

// The month the calendar shows.
struct ShownMonth
{
    int year = 0; // CurrentYear
    int month = 0; // CurrentMonth, 1..12
};

// The program's state while it runs: the data folder, the tables, the
// settings, the unsaved flag and the month on the calendar. `app/` creates one and hands it to each
// screen; everything below the screens takes what it needs as arguments.
struct Session
{
    bool unsavedEdits = false; // the registration table holds edits not yet saved
    MasterData master;
    AnniversaryDb anniversaries;
    ShownMonth shownMonth;
    DataFolder folder; // settled by app/ at launch; its `photos` is the PhotoFolder
    Settings settings;
    DisplayOptions displayOptions;
    MessageLineBuffer messageLines;
    CalculationTables calculationTables;
    DayCellMap dayCellMap {};
    std::vector<PhotoEntry> photoLinks; // the link file's records, in file order
};

} // namespace memoran
