#pragma once

#include "core/dates.h"

#include <optional>
#include <ostream>
#include <string_view>

namespace memoran {

// The local date: the date set for testing, else MEMORAKU_TODAY=yyyy-mm-dd
// (read once, on first use), else the system clock through localtime_r.
Ymd Today();

// "yyyy-mm-dd" (one- or two-digit month and day allowed) naming a real date.
std::optional<Ymd> ParseTodayOverride(std::string_view value);

// The date a MEMORAKU_TODAY value sets: none when the variable is unset or
// empty; an unreadable value sets none and writes one line to `warnings`.
std::optional<Ymd> TodayFromEnvironmentValue(const char* value, std::ostream& warnings);

} // namespace memoran
