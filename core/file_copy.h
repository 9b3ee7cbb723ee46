#pragma once

#include "core/file_error.h"

#include <string>

namespace memoran {

// Copies a file over an existing destination through the atomic writer, so
// the old destination survives any failure.
IoResult CopyFileOver(const std::string& source, const std::string& destination);

} // namespace memoran
