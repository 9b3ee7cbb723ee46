#pragma once

#include "core/file_error.h"

#include <string>
#include <string_view>

namespace memoran {

// "Memoran設定.int": three CR LF lines in code page 932, each a quoted key, a
// comma and the value (quoted for the two display settings, bare digits for
// the range).
inline constexpr char kSettingsFileName[] = "Memoran設定.int";

std::string SettingsFilePath();

// ShowComment, ShowUpcoming and UpcomingRangeDays from the file, taken by
// position; a missing file is created with the defaults ("ON", "ON", 14). A
// missing line or a range that is not a whole number 1..32767 leaves that
// value at its default and keeps the others. A file that cannot be read (an
// I/O error or undecodable text) is reported and never rewritten; after an I/O
// error every value is the default.
IoResult ReadSettings();

struct SettingsSaveResult
{
    IoResult io;
    // The typed range was above 32767 days: UpcomingRangeDays kept its value.
    bool rangeRefused = false;
    // The typed range text after NormalizeInput, for the box to show.
    std::string normalizedText;
};

// The display settings from the two "表示しない" boxes and the typed range:
// its leading number, halves to the even neighbour, 0 or less giving 1. The
// file is written through the atomic writer and AppState takes the new values
// only once it is written.
SettingsSaveResult SaveSettings(bool hideComment, bool hideUpcoming, std::string_view rangeText);

} // namespace memoran
