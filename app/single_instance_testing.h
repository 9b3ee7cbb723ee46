#pragma once

namespace memoran {

// The next flock that SingleInstanceLock::Acquire takes fails with `error`
// (ENOLCK, EBADF, EWOULDBLOCK...), as file systems that cannot lock do; it
// strikes once.
void FailInstanceLockForTesting(int error);

} // namespace memoran
