/*
 * Keeps dated copies of a data file in a folder, with the file names as the only index: date,
 * time, number and reason are all read back from the name. BackUpDataFile lists the existing
 * versions, writes the new one under the name BackupFileName builds, then prunes.
 * ParseBackupFileName is the inverse of that naming, so the two must change together.
 * RestoreMasterBackup goes through BackUpDataFile before it overwrites the master, and
 * FillBackupList shows the same listing reversed.
 */
#include "store/backups.h"

#include "core/atomic_writer.h"
#include "core/clock.h"
#include "core/paths.h"
#include "store/master_file.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace memoran {

namespace {

struct ReasonName
{
    BackupReason reason;
    const char* text;
};
// These texts are also part of the names on disk. After a change to one, copies already made with
// the old text no longer parse, so they are neither listed nor pruned.
constexpr std::array<ReasonName, 3> kReasonNames = {{
    {BackupReason::Daily, "日次"},
    {BackupReason::BeforeDelete, "削除前"},
    {BackupReason::BeforeRestore, "復元前"},
}};

struct ListColumn
{
    const char* header;
    int width;
    Align align;
};
constexpr std::array<ListColumn, 3> kListColumns = {{
    {"日時", 2200, Align::Center},
    {"種類", 1000, Align::Center},
    {"登録件数", 1100, Align::Right},
}};

struct NameParts
{
    std::string_view stem;
    std::string_view extension; // with its dot; empty without one
};

// Splits at the last dot. A dot in first place belongs to the stem, so ".dat" has no extension.
// Both parts are views into `fileName` and must not outlive it.
NameParts SplitExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {fileName, {}};
    return {fileName.substr(0, dot), fileName.substr(dot)};
}

// The digits are checked before from_chars, which would accept a minus sign. `value` stays
// untouched when the result is false.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int* value)
{
    if (at + count > text.size())
        return false;
    const std::string_view digits = text.substr(at, count);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    return true;
}

// The number breaks ties within one second: 0 (no number in the name) comes first, then 2, 3 and
// so on.
bool EarlierThan(const Backup& a, const Backup& b)
{
    if (a.moment != b.moment)
        return a.moment < b.moment;
    return a.sequence < b.sequence;
}

std::string FolderWithSeparator(std::string folder)
{
    EnsureTrailingBackslash(folder);
    return folder;
}

} // namespace

BackupMoment CurrentMoment()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return {Today(), local.tm_hour, local.tm_min, local.tm_sec};
}

std::string FormatMoment(const BackupMoment& moment)
{
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", moment.hour, moment.minute, moment.second);
    return FormatDate(moment.date) + time;
}

// A reason without a table row gives an empty text, and a name built with that does not parse
// back.
const char* BackupReasonText(BackupReason reason)
{
    for (const ReasonName& name : kReasonNames) {
        if (name.reason == reason)
            return name.text;
    }
    return "";
}

// For "a.dat", 5 March 2024 07:08:09, number 2 and Daily, the name is
// "a_20240305-070809-2_日次.dat". With number 0 the "-2" is left out.
std::string BackupFileName(std::string_view dataFileName, const Backup& backup)
{
    const NameParts parts = SplitExtension(dataFileName);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d-%02d%02d%02d", YearOf(backup.moment.date),
        MonthOf(backup.moment.date), unsigned(backup.moment.date.day()), backup.moment.hour,
        backup.moment.minute, backup.moment.second);
    std::string name(parts.stem);
    name += stamp;
    if (backup.sequence > 0)
        name += "-" + std::to_string(backup.sequence);
    name += "_";
    name += BackupReasonText(backup.reason);
    name += parts.extension;
    return name;
}

// Fills a local Backup and moves it to `backup` only once the whole name has matched, so a false
// result leaves the caller's value as it was.
bool ParseBackupFileName(std::string_view fileName, std::string_view dataFileName, Backup* backup)
{
    const NameParts data = SplitExtension(dataFileName);
    const std::size_t stemEnd = data.stem.size();
    // The length test comes first: it keeps the index at stemEnd in range and the subtraction
    // below from wrapping. For "a.dat" (stem 1, extension 4) a name needs at least 7 bytes.
    if (fileName.size() <= stemEnd + 1 + data.extension.size()
        || fileName.substr(0, stemEnd) != data.stem || fileName[stemEnd] != '_'
        || !fileName.ends_with(data.extension))
        return false;
    std::string_view rest
        = fileName.substr(stemEnd + 1, fileName.size() - stemEnd - 1 - data.extension.size());
    // yyyymmdd-hhmmss
    int year = 0, month = 0, day = 0;
    Backup parsed;
    // ReadDigits checks its own bounds, but rest[8] does not, so the size test has to stand before
    // it.
    if (!ReadDigits(rest, 0, 4, &year) || !ReadDigits(rest, 4, 2, &month)
        || !ReadDigits(rest, 6, 2, &day) || rest.size() < 15 || rest[8] != '-'
        || !ReadDigits(rest, 9, 2, &parsed.moment.hour)
        || !ReadDigits(rest, 11, 2, &parsed.moment.minute)
        || !ReadDigits(rest, 13, 2, &parsed.moment.second))
        return false;
    parsed.moment.date = Ymd {std::chrono::year(year), std::chrono::month(unsigned(month)),
        std::chrono::day(unsigned(day))};
    // ok() rejects dates such as 30 February. Second 60 is allowed because tm_sec can hold a leap
    // second.
    if (!parsed.moment.date.ok() || parsed.moment.hour > 23 || parsed.moment.minute > 59
        || parsed.moment.second > 60)
        return false;
    rest.remove_prefix(15);
    if (rest.starts_with("-")) {
        const std::size_t end = rest.find('_');
        if (end == std::string_view::npos)
            return false;
        // For "-2_日次" `end` is 2, which leaves "2" as the digits.
        const std::string_view digits = rest.substr(1, end - 1);
        const auto [last, error]
            = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.sequence);
        // Number 1 is refused because the numbering goes from 0 straight to 2. The test of `last`
        // rejects trailing characters, as in "2x".
        if (digits.empty() || error != std::errc() || last != digits.data() + digits.size()
            || parsed.sequence < 2)
            return false;
        rest.remove_prefix(end);
    }
    if (!rest.starts_with("_"))
        return false;
    rest.remove_prefix(1);
    for (const ReasonName& name : kReasonNames) {
        if (rest == name.text) {
            parsed.reason = name.reason;
            parsed.fileName = std::string(fileName);
            *backup = std::move(parsed);
            return true;
        }
    }
    return false;
}

std::vector<Backup> ListBackups(const std::string& backupFolder, std::string_view dataFileName)
{
    std::vector<Backup> backups;
    DIR* folder = ::opendir(backupFolder.c_str());
    if (!folder)
        return backups;
    while (const dirent* entry = ::readdir(folder)) {
        Backup backup;
        // Some file systems report DT_UNKNOWN for every entry; there the name alone decides.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (ParseBackupFileName(entry->d_name, dataFileName, &backup))
            backups.push_back(std::move(backup));
    }
    ::closedir(folder);
    // readdir gives no useful order, and pruning relies on the oldest being first.
    std::sort(backups.begin(), backups.end(), EarlierThan);
    return backups;
}

IoResult BackUpDataFile(const std::string& dataPath, const std::string& backupFolder,
    BackupReason reason, const BackupMoment& now, bool* made)
{
    if (made)
        *made = false;
    const std::string folder = FolderWithSeparator(backupFolder);
    const std::string dataFileName = SplitPath(dataPath).fileName;
    std::vector<Backup> backups = ListBackups(folder, dataFileName);
    // Checked before the data file is read, so later calls on the same day cost only the listing.
    // Versions made for another reason do not count as the day's version.
    if (reason == BackupReason::Daily
        && std::any_of(backups.begin(), backups.end(), [&](const Backup& backup) {
               return backup.reason == BackupReason::Daily && backup.moment.date == now.date;
           }))
        return IoResult::Success();

    std::string bytes;
    if (IoResult read = ReadWholeFile(dataPath, &bytes); !read.ok()) {
        // Nothing there yet: no version to keep.
        return read.code == IoResultFromErrno(ENOENT).code ? IoResult::Success() : read;
    }
    // An empty file (a first start's) holds nothing to go back to.
    if (bytes.empty())
        return IoResult::Success();

    // With versions 0 and 2 already in this second, the loop gives 2 and then 3. Versions with
    // another reason are passed over, as their names differ anyway.
    Backup backup {{}, reason, now, 0};
    // A second version within the same second gets the next number.
    for (const Backup& other : backups) {
        if (other.moment == now && other.reason == reason)
            backup.sequence
                = std::max(backup.sequence, other.sequence == 0 ? 2 : other.sequence + 1);
    }
    backup.fileName = BackupFileName(dataFileName, backup);
    // Reached only when there is something to write, so a missing or empty data file creates no
    // folder.
    MakeFolderPath(folder);
    if (IoResult written = WriteFileAtomic(folder + backup.fileName, bytes); !written.ok())
        return written;
    if (made)
        *made = true;

    // The new version counts towards the limit: with 31 entries only index 0 is removed. Pruning
    // follows the successful write, so a failed one costs no older version.
    backups.push_back(backup);
    std::sort(backups.begin(), backups.end(), EarlierThan);
    // The oldest go first; a version that will not go is left for the next time.
    for (std::size_t i = 0; i + kBackupsKept < backups.size(); ++i)
        RemoveFile(folder + backups[i].fileName);
    return IoResult::Success();
}

IoResult BackUpDailyFile(
    const std::string& dataPath, const std::string& backupFolder, const BackupMoment& now)
{
    return BackUpDataFile(dataPath, backupFolder, BackupReason::Daily, now);
}

// The text says that the action named by `done` is complete, so call this only after that action
// has succeeded.
std::string BackupFailureHint(const IoResult& failure, std::string_view done)
{
    return "バックアップを作成できませんでした（" + failure.description + "）。" + std::string(done)
        + "は完了しています。";
}

// The chosen version is read into memory first, because BackUpDataFile may prune that very file
// when it is the oldest. A failed read leaves the master untouched.
IoResult RestoreMasterBackup(const std::string& masterPath, const std::string& backupFolder,
    const Backup& backup, const BackupMoment& now)
{
    const std::string folder = FolderWithSeparator(backupFolder);
    std::string bytes;
    if (IoResult read = ReadWholeFile(folder + backup.fileName, &bytes); !read.ok())
        return read;
    // A missing or empty master counts as success here, so the restore still goes ahead.
    if (IoResult kept = BackUpDataFile(masterPath, folder, BackupReason::BeforeRestore, now);
        !kept.ok())
        return kept;
    return WriteFileAtomic(masterPath, bytes);
}

void FillBackupList(const std::string& backupFolder, std::vector<Backup>* shown, Grid* list)
{
    const std::string folder = FolderWithSeparator(backupFolder);
    std::vector<Backup> backups = ListBackups(folder, kMasterFileName);
    // The grid and `shown` share this order: grid row r belongs to (*shown)[r - 1], row 0 being
    // the header.
    std::reverse(backups.begin(), backups.end());
    list->BeginUpdate();
    list->Reset(int(backups.size()) + 1, int(kListColumns.size()));
    list->SetFixedRows(1);
    for (int c = 0; c < int(kListColumns.size()); ++c) {
        const ListColumn& column = kListColumns[std::size_t(c)];
        list->SetText(0, c, column.header);
        list->SetColWidth(c, column.width);
        list->SetColAlign(c, column.align);
    }
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const Backup& backup = backups[i];
        const int row = int(i + 1);
        std::uint64_t size = 0;
        // A version whose size cannot be read keeps its row and shows "?". The division drops a
        // partial last record.
        const bool sized = RegularFileSize(folder + backup.fileName, &size).ok();
        list->SetText(row, 0, FormatMoment(backup.moment));
        list->SetText(row, 1, BackupReasonText(backup.reason));
        list->SetText(row, 2, sized ? std::to_string(size / kMasterRecordSize) : "?");
    }
    list->EndUpdate();
    *shown = std::move(backups);
}

} // namespace memoran
