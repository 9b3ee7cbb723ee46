#pragma once

#include "core/file_error.h"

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

} // namespace memoran
