#pragma once

#include "core/dates.h"

#include <optional>

namespace memoran {

// Fixes the date Today() returns; nullopt goes back to the environment or the
// system clock.
void SetTodayForTesting(std::optional<Ymd> today);

} // namespace memoran
