#pragma once

#include <cstdint>
#include <string>

namespace memoran {

// One generated occasion as the database file holds it.
struct AnniversaryEntry
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsedYears;
    std::int16_t iconNumber = 0;
    std::int32_t sequence = 0; // as stored; the position in the file is what counts
};

// One face photo and the person name linked to it (empty when unlinked).
struct PhotoEntry
{
    std::string fileName;
    std::string name;
};

} // namespace memoran
