#pragma once

#include "core/file_error.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace memoran {

// Replaces the file at `path` with exactly `bytes`, or leaves it untouched:
// the bytes go to a new temporary file in the same folder (mode 0644 under the
// umask), are fsynced and renamed over the old file, then the folder is
// fsynced. On any failure the temporary file is removed. A missing folder is
// code 76.
IoResult WriteFileAtomic(const std::string& path, std::string_view bytes);

// The whole content of a file; `bytes` is empty after a failure.
IoResult ReadWholeFile(const std::string& path, std::string* bytes);

// Deletes a file; a file that is not there is code 53.
IoResult RemoveFile(const std::string& path);

// Faults for tests of the callers' failure paths. Each strikes once, in the
// call after `skipCalls` calls that it lets through, and is then disarmed.
//
// The write fails like a failing device: after min(afterBytes, size) bytes
// have gone out, with `error` (EIO or ENOSPC, for example).
void FailWriteForTesting(std::size_t afterBytes, int error = EIO, int skipCalls = 0);
// The rename over the old file fails with `error`.
void FailRenameForTesting(int error = EACCES, int skipCalls = 0);
// ReadWholeFile fails with `error` after opening the file.
void FailReadForTesting(int error = EIO, int skipCalls = 0);
void ClearFileFaultsForTesting();

} // namespace memoran
