#pragma once

#include "export/ics_export.h"

namespace memoran {

// ComposeOccasionCalendar with the generated table cut into `parts` runs of
// rows composed side by side (0: as many as the machine and the table's
// size call for), so that tests can hold the joined bytes against one pass.
CalendarFile ComposeOccasionCalendarInParts(
    const Grid& master, CalendarRange range, std::time_t stamp, int parts);
CalendarFile ComposeOccasionCalendarInParts(const Grid& master,
    const std::vector<std::string>& keys, CalendarRange range, std::time_t stamp, int parts);

} // namespace memoran
