#pragma once

#include "core/file_error.h"

#include <string>

namespace memoran {

// Display choices beyond the three-line settings file, kept in the
// settings INI file (settings_ini.h), group [Calendar].
struct DisplayOptions
{
    bool showRokuyo = true; // 六曜を表示する: the 六曜 and 旧暦 on the calendar and reminders
};

// The choices kept in the file at `path` (SettingsIniPath(folder)); a missing file or key leaves
// the defaults. A file that cannot be read leaves them too and says so.
IoResult ReadDisplayOptions(const std::string& path, DisplayOptions* options);
// Writes the choices, keeping the file's other keys; the file is replaced
// whole or not at all.
IoResult WriteDisplayOptions(const std::string& path, const DisplayOptions& options);

} // namespace memoran
