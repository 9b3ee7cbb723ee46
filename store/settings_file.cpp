/*
 * Reads and writes the three-line settings file and turns what was typed in the dialog into values
 * that fit it. Reading cuts raw bytes into lines, decodes each, splits it into fields and assigns
 * the values by line position; the key in the first field is not checked. Saving composes all the
 * lines anew from the boxes and the typed range. The range stays within 1 to 32767 both ways, but
 * reading keeps the default for a bad value, while saving raises small ones to 1 and refuses large
 * ones.
 */
#include "store/settings_file.h"

#include "core/atomic_writer.h"
#include "core/grid.h"
#include "core/data_folder.h"
#include "core/text.h"
#include "store/cp932.h"
#include "store/record_file.h"
#include "core/number_format.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace memoran {

namespace {

constexpr char kCommentKey[] = "ワンポイントコメント表示";
constexpr char kUpcomingKey[] = "直近のイベント表示";
constexpr char kRangeKey[] = "イベント検索範囲日";
constexpr char kOn[] = "ON";
constexpr char kOff[] = "OFF";
// The range is stored as an int16, so checking against this bound is what keeps the casts from
// double in range.
constexpr int kMaxRangeDays = std::numeric_limits<std::int16_t>::max();

std::string_view SettingText(DisplaySetting setting)
{
    // Other is written as OFF, which is also how it counts at start-up.
    return setting == DisplaySetting::On ? kOn : kOff;
}

// Anything but "ON" counts as off at start-up; only "OFF" checks the box.
DisplaySetting ParseSetting(std::string_view text)
{
    // The comparison is exact, so "on" in lower case gives Other.
    if (text == kOn)
        return DisplaySetting::On;
    if (text == kOff)
        return DisplaySetting::Off;
    return DisplaySetting::Other;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// The order of the lines is part of the format, because the reader goes by position. Encoding to
// CP932 comes last, over the whole text.
std::string Compose(const Settings& settings)
{
    std::string text;
    text += Quoted(kCommentKey) + "," + Quoted(SettingText(settings.showComment)) + "\r\n";
    text += Quoted(kUpcomingKey) + "," + Quoted(SettingText(settings.showUpcoming)) + "\r\n";
    text += Quoted(kRangeKey) + "," + std::to_string(settings.upcomingRangeDays) + "\r\n";
    return EncodeCp932(text);
}

// Hand-edited files may have tabs as well as spaces around a value.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The comma-separated fields of one line; a quoted field loses its quotes
// and may hold commas.
std::vector<std::string> SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    // The bound is inclusive so that a comma at the end still yields a last, empty field: "a,"
    // gives "a" and "". An empty line gives one empty field.
    while (i <= line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t comma;
        if (i < line.size() && line[i] == '"') {
            // Without a closing quote the field runs to the end of the line. Anything between the
            // closing quote and the next comma is dropped: "a,b"x,5 gives a,b and 5.
            std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                close = line.size();
            fields.emplace_back(line.substr(i + 1, close - i - 1));
            comma = line.find(',', close);
        } else {
            comma = line.find(',', i);
            // With no comma left the count is larger than what remains, and substr stops at the
            // end of the line.
            fields.emplace_back(TrimBlanks(line.substr(i, comma - i)));
        }
        if (comma == std::string_view::npos)
            break;
        i = comma + 1;
    }
    return fields;
}

// A range written by hand is used only when it is a whole number of days the
// reminders can look ahead.
bool ParseRange(std::string_view text, std::int16_t* days)
{
    // On failure `days` is left untouched; the reader relies on this to keep the default without
    // looking at the result.
    double value = 0;
    if (!ParseNumber(text, &value))
        return false;
    // Rounding comes before the range check: 2.5 is accepted as 2, while 0.5 becomes 0 and 32767.5
    // becomes 32768, and both are refused.
    value = RoundHalfEven(value);
    if (value < 1 || value > kMaxRangeDays)
        return false;
    *days = std::int16_t(value);
    return true;
}

} // namespace

std::string SettingsFilePath(const DataFolder& folder)
{
    return folder.cabinet + kSettingsFileName;
}

namespace {

IoResult ReadSettingsFile(const std::string& path, Settings* current, bool createMissing)
{
    // The defaults go to the caller first, so each early return below leaves a complete set of
    // values behind.
    Settings settings;
    *current = settings;
    std::string bytes;
    IoResult result = ReadSmallFile(path, &bytes);
    // A missing file is not an error in itself. When it is to be created, the result is that of
    // the write.
    if (result.code == IoResultFromErrno(ENOENT).code)
        return createMissing ? WriteFileAtomic(path, Compose(settings)) : IoResult::Success();
    if (!result.ok())
        return result;

    // 0x0A is never the second byte of a double-byte character, so the raw
    // bytes split into lines before decoding.
    std::vector<std::optional<std::string>> values;
    std::size_t start = 0;
    int lineNumber = 0;
    // Only the first three lines are read, so undecodable text further down is not reported.
    while (start < bytes.size() && values.size() < 3) {
        std::size_t end = bytes.find('\n', start);
        std::string_view raw(
            bytes.data() + start, (end == std::string::npos ? bytes.size() : end) - start);
        // Lines may end in LF alone or in CR LF; a CR left on would become part of an unquoted
        // value.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        ++lineNumber;
        bool ok = true;
        std::string line = DecodeCp932(raw, &ok);
        // Only the first undecodable line is reported. The loop goes on, so the values are still
        // handed over together with the failure.
        if (!ok && result.ok())
            result = UndecodableText(kSettingsFileName, lineNumber);
        std::vector<std::string> fields = SplitFields(line);
        // A line without a second field still takes its slot, or the values after it would move up
        // to the wrong setting.
        values.push_back(fields.size() >= 2 ? std::optional<std::string>(fields[1]) : std::nullopt);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    // A line without a value keeps its default.
    if (values.size() >= 1 && values[0])
        settings.showComment = ParseSetting(*values[0]);
    if (values.size() >= 2 && values[1])
        settings.showUpcoming = ParseSetting(*values[1]);
    if (values.size() >= 3 && values[2])
        ParseRange(*values[2], &settings.upcomingRangeDays);
    *current = settings;
    return result;
}

} // namespace

IoResult ReadSettings(const std::string& path, Settings* settings)
{
    return ReadSettingsFile(path, settings, true);
}

IoResult ReadExistingSettings(const std::string& path, Settings* settings)
{
    return ReadSettingsFile(path, settings, false);
}

SettingsSaveResult SaveSettings(const std::string& path, bool hideComment, bool hideUpcoming,
    std::string_view rangeText, Settings* current)
{
    SettingsSaveResult result;
    result.normalizedText = NormalizeInput(rangeText);

    Settings settings;
    settings.showComment = hideComment ? DisplaySetting::Off : DisplaySetting::On;
    settings.showUpcoming = hideUpcoming ? DisplaySetting::Off : DisplaySetting::On;
    double days = RoundHalfEven(LeadingNumber(result.normalizedText));
    // A range that is too large does not stop the save: the boxes are written along with the range
    // already in force.
    if (days > kMaxRangeDays) {
        result.rangeRefused = true;
        settings.upcomingRangeDays = current->upcomingRangeDays;
    } else {
        settings.upcomingRangeDays = days <= 0 ? std::int16_t(1) : std::int16_t(days);
    }

    result.chosen = settings;
    result.io = WriteFileAtomic(path, Compose(settings));
    // After a failed write the caller's settings still match what was last read or saved, while
    // `chosen` holds the new values.
    if (result.io.ok())
        *current = settings;
    return result;
}

} // namespace memoran
