#pragma once

namespace memoran {

// Refills AppState's AnniversaryTable from a snapshot of the MasterTable
// (columns 1 category, 2 name, 3 base date, 4 frequency, 6 icon number): the
// occasions of every registration in master order, numbered from row 1, with
// the generation's headers and display set-up. Registrations without a valid
// base date produce nothing. The table grows to hold every entry.
void GenerateAnniversaries();

} // namespace memoran
