#pragma once

#include <vector>

namespace memoran {

class Grid;

// Refills the anniversary table from a snapshot of the MasterTable (its
// category, name, base date, frequency and icon number columns): the
// occasions of every registration in master order, numbered from row 1, with
// the generation's headers and display set-up. Registrations without a valid
// base date produce nothing. The table grows to hold every entry.
void GenerateAnniversaries(const Grid& master, Grid* anniversaries);

// The same, also telling for every row r of the table the MasterTable row it
// comes from ((*masterRows)[r]; entry 0, the header, is 0): the database
// record does not carry its registration.
void GenerateAnniversaries(const Grid& master, Grid* anniversaries, std::vector<int>* masterRows);

} // namespace memoran
