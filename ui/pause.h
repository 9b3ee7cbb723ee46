#pragma once

#include <vector>

namespace memoran {

// Returns after `seconds` have passed on a monotonic clock, processing window
// events meanwhile, so other handlers may run inside the wait.
void Pause(double seconds);

// The test seam: waits last `seconds` × scale (1 by default; 0 waits not at
// all but still processes pending events once). While the scale is not 1,
// every pause records the seconds it was asked for.
void SetPauseScale(double scale);
double PauseScale();
const std::vector<double>& PauseLog();
void ClearPauseLog();

} // namespace memoran
