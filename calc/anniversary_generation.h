#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace memoran {

class Grid;
struct OccasionTable;

// Refills the occasion table from a snapshot of the MasterTable (its
// category, name, base date, frequency and icon number columns): the
// occasions of every registration in master order (record order, not yet
// sorted by date). Registrations without a valid base date produce nothing.
// `masterRows` (if given) tells for every occasion r the MasterTable row it
// comes from at (*masterRows)[r + 1]; entry 0 is 0.
void GenerateOccasions(
    const Grid& master, OccasionTable* occasions, std::vector<int>* masterRows = nullptr);

// GenerateOccasions calling `made(rows)` every few thousand occasions and
// once at the end, `rows` the table's row count then: the rows before it
// stay as they are, so a writer can take them while the rest is generated.
void GenerateOccasions(
    const Grid& master, OccasionTable* occasions, const std::function<void(int rows)>& made);

// GenerateOccasions keeping only the occasions of real dates in first..last
// (yyyymmdd, both included), in the same order: an export of one year
// generates that year, not a family's centuries.
void GenerateOccasionsInDates(const Grid& master, std::int32_t first, std::int32_t last,
    OccasionTable* occasions, std::vector<int>* masterRows = nullptr);

// The same as the anniversary table's texts: refills it from a snapshot of the MasterTable (its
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
