#pragma once

#include <cerrno>
#include <cstddef>

namespace memoran {

// Faults in the atomic writer for tests of the callers' failure paths. Each
// strikes once, in the call after `skipCalls` calls that it lets through, and
// is then disarmed.
//
// The write fails like a failing device: after min(afterBytes, size) bytes
// have gone out, with `error` (EIO or ENOSPC, for example).
void FailWriteForTesting(std::size_t afterBytes, int error = EIO, int skipCalls = 0);
// A flush of the temporary file fails with `error`: its fsync once all
// bytes are written, or a flush of a large file's first bytes on the way.
void FailSyncForTesting(int error = EIO, int skipCalls = 0);
// The rename over the old file fails with `error`.
void FailRenameForTesting(int error = EACCES, int skipCalls = 0);
// ReadWholeFile or RegularFileSize fails with `error` after opening the file.
void FailReadForTesting(int error = EIO, int skipCalls = 0);
void ClearFileFaultsForTesting();

} // namespace memoran
