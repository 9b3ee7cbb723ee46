#pragma once

#include "core/file_error.h"

#include <string>

namespace memoran {

// Display choices beyond the three-line settings file, whose format other
// installations read: kept in an INI file of their own in the program folder,
// beside DataCabinet/ (whose file list other installations expect too).
struct DisplayOptions
{
    bool showRokuyo = true; // 六曜を表示する: the 六曜 and 旧暦 on the calendar and reminders
};

inline constexpr char kDisplayOptionsFileName[] = "Memoran表示設定.ini";

struct DataFolder;

// In the program folder.
std::string DisplayOptionsPath(const DataFolder& folder);

// The choices kept in the file; a missing file or key leaves the defaults. A
// file that cannot be read leaves them too and says so.
IoResult ReadDisplayOptions(const std::string& path, DisplayOptions* options);
// Writes the choices; the file is replaced whole or not at all.
IoResult WriteDisplayOptions(const std::string& path, const DisplayOptions& options);

} // namespace memoran
