#pragma once

#include "core/file_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// The program's state files (under the state folder, never in DataCabinet)
// are UTF-8 lines of tab-separated fields, the first line naming the file's
// kind and version. A field escapes backslash, tab, CR and LF.
std::string EscapeStateField(std::string_view text);
std::string UnescapeStateField(std::string_view text);

// One line of fields, escaped, ending in LF.
std::string StateLine(const std::vector<std::string_view>& fields);

// The lines after the header, each split into unescaped fields. A missing
// file is success with no lines; a file with another first line, or larger
// than kStateFileBytesAtMost, is damage (code 75) and gives no lines.
inline constexpr std::size_t kStateFileBytesAtMost = 64u << 20;
IoResult ReadStateLines(
    const std::string& path, std::string_view header, std::vector<std::vector<std::string>>* lines);

// The header line, then `body`, written atomically; the state folder is
// created (mode 0700) when missing.
IoResult WriteStateFile(const std::string& stateFolder, const char* fileName,
    std::string_view header, std::string_view body);

} // namespace memoran
