#include "store/settings_file.h"

#include "ui/session.h"
#include "core/atomic_writer.h"
#include "core/grid.h"
#include "core/program_folder.h"
#include "core/text_util.h"
#include "store/cp932.h"
#include "store/record_file.h"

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
constexpr std::int16_t kDefaultRangeDays = 14;
constexpr int kMaxRangeDays = std::numeric_limits<std::int16_t>::max();

struct Settings
{
    std::string comment = kOn;
    std::string upcoming = kOn;
    std::int16_t rangeDays = kDefaultRangeDays;
};

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string Compose(const Settings& settings)
{
    std::string text;
    text += Quoted(kCommentKey) + "," + Quoted(settings.comment) + "\r\n";
    text += Quoted(kUpcomingKey) + "," + Quoted(settings.upcoming) + "\r\n";
    text += Quoted(kRangeKey) + "," + std::to_string(settings.rangeDays) + "\r\n";
    return EncodeCp932(text);
}

std::string_view TrimSpaces(std::string_view text)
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
    while (i <= line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t comma;
        if (i < line.size() && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                close = line.size();
            fields.emplace_back(line.substr(i + 1, close - i - 1));
            comma = line.find(',', close);
        } else {
            comma = line.find(',', i);
            fields.emplace_back(TrimSpaces(line.substr(i, comma - i)));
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
    double value = 0;
    if (!ParseNumber(text, &value))
        return false;
    value = RoundHalfEven(value);
    if (value < 1 || value > kMaxRangeDays)
        return false;
    *days = std::int16_t(value);
    return true;
}

void Apply(const Settings& settings)
{
    AppState& app = App();
    app.ShowComment = settings.comment;
    app.ShowUpcoming = settings.upcoming;
    app.UpcomingRangeDays = settings.rangeDays;
}

} // namespace

std::string SettingsFilePath()
{
    return DataFolder() + kSettingsFileName;
}

IoResult ReadSettings()
{
    Settings settings;
    Apply(settings);
    const std::string path = SettingsFilePath();
    std::string bytes;
    IoResult result = ReadWholeFile(path, &bytes);
    if (result.code == IoResultFromErrno(ENOENT).code)
        return WriteFileAtomic(path, Compose(settings));
    if (!result.ok())
        return result;

    // 0x0A is never the second byte of a double-byte character, so the raw
    // bytes split into lines before decoding.
    std::vector<std::optional<std::string>> values;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < bytes.size() && values.size() < 3) {
        std::size_t end = bytes.find('\n', start);
        std::string_view raw(
            bytes.data() + start, (end == std::string::npos ? bytes.size() : end) - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        ++lineNumber;
        bool ok = true;
        std::string line = DecodeCp932(raw, &ok);
        if (!ok && result.ok())
            result = UndecodableText(kSettingsFileName, lineNumber);
        std::vector<std::string> fields = SplitFields(line);
        values.push_back(fields.size() >= 2 ? std::optional<std::string>(fields[1]) : std::nullopt);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    // A line without a value keeps its default; a value that is there is taken
    // as written (anything but "ON" counts as off at start-up).
    if (values.size() >= 1 && values[0])
        settings.comment = *values[0];
    if (values.size() >= 2 && values[1])
        settings.upcoming = *values[1];
    if (values.size() >= 3 && values[2])
        ParseRange(*values[2], &settings.rangeDays);
    Apply(settings);
    return result;
}

SettingsSaveResult SaveSettings(bool hideComment, bool hideUpcoming, std::string_view rangeText)
{
    SettingsSaveResult result;
    result.normalizedText = NormalizeInput(rangeText);
    AppState& app = App();

    Settings settings;
    settings.comment = hideComment ? kOff : kOn;
    settings.upcoming = hideUpcoming ? kOff : kOn;
    double days = RoundHalfEven(LeadingNumber(result.normalizedText));
    if (days > kMaxRangeDays) {
        result.rangeRefused = true;
        settings.rangeDays = app.UpcomingRangeDays;
    } else {
        settings.rangeDays = days <= 0 ? std::int16_t(1) : std::int16_t(days);
    }

    result.io = WriteFileAtomic(SettingsFilePath(), Compose(settings));
    if (result.io.ok())
        Apply(settings);
    return result;
}

} // namespace memoran
