#pragma once

namespace memoran {

// Lets a test start the sequence again in the same process.
void ReleaseInstanceLockForTesting();

} // namespace memoran
