#pragma once

#include "core/file_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace memoran {

// "Memoran設定.int": three CR LF lines in code page 932, each a quoted key, a
// comma and the value (quoted for the two display settings, bare digits for
// the range).
inline constexpr char kSettingsFileName[] = "Memoran設定.int";

// A display setting as the file holds it. A hand-edited value other than
// "ON" or "OFF" counts as off at start-up, yet leaves its "表示しない" box
// unchecked.
enum class DisplaySetting : std::uint8_t { On, Off, Other };

struct Settings
{
    DisplaySetting showComment = DisplaySetting::On; // ShowComment
    DisplaySetting showUpcoming = DisplaySetting::On; // ShowUpcoming
    std::int16_t upcomingRangeDays = 14; // UpcomingRangeDays
};

struct DataFolder;

std::string SettingsFilePath(const DataFolder& folder);

// The settings from the file, taken by position; a missing file is created
// with the defaults ("ON", "ON", 14). A
// missing line or a range that is not a whole number 1..32767 leaves that
// value at its default and keeps the others. A file that cannot be read (an
// I/O error or undecodable text) is reported and never rewritten; after an I/O
// error every value is the default.
IoResult ReadSettings(const std::string& path, Settings* settings);

// As ReadSettings, for a reader that must leave the data folder as it found
// it: a missing file gives the defaults and is not created.
IoResult ReadExistingSettings(const std::string& path, Settings* settings);

struct SettingsSaveResult
{
    IoResult io;
    // The typed range was above 32767 days: the range kept its value.
    bool rangeRefused = false;
    // The typed range text after NormalizeInput, for the box to show.
    std::string normalizedText;
    // The values taken from the boxes, whether the file was written or not.
    Settings chosen;
};

// The display settings from the two "表示しない" boxes and the typed range:
// its leading number, halves to the even neighbour, 0 or less giving 1. The
// file is written through the atomic writer and `settings` takes the new
// values only once it is written.
SettingsSaveResult SaveSettings(const std::string& path, bool hideComment, bool hideUpcoming,
    std::string_view rangeText, Settings* settings);

} // namespace memoran
