#pragma once

namespace memoran {

// Drops every 旧暦 year worked out so far, so that a benchmark can measure
// the first look-up of a year again.
void ForgetKyurekiYears();

} // namespace memoran
