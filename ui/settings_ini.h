#pragma once

#include "core/file_error.h"

#include <string>

namespace memoran {

// The one INI file of the settings beyond the three-line settings file
// (whose format other installations read): the display choices and where
// the family's calendar server is. It lies in the program folder, beside
// DataCabinet/ (whose file list other installations expect too), and is
// read and written through QSettings, each part keeping the others' keys.
inline constexpr char kSettingsIniFileName[] = "Memoran.ini";

// The display choices' own file of earlier builds, taken into the one file.
inline constexpr char kOldDisplayOptionsFileName[] = "Memoran表示設定.ini";

struct DataFolder;

// In the program folder.
std::string SettingsIniPath(const DataFolder& folder);

// Once, at start-up: the keys of `folder`'s old display-choices file that
// its settings file lacks are written into it, then the old file is
// removed. The settings file's own values win; nothing happens without an
// old file. A write that fails keeps the old file, to be taken next time.
IoResult TakeOldSettingsFile(const std::string& folder);

} // namespace memoran
