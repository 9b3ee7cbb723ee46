#pragma once

#include "core/dates.h"
#include "core/file_error.h"
#include "core/grid.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// Earlier versions of the data files, in "バックアップ/" beside DataCabinet/
// (whose file list other installations expect), each named
// "<stem>_<yyyymmdd>-<hhmmss>[-<n>]_<reason>.<extension>" after the data file.
// Versions kept of each data file; the oldest go first.
inline constexpr std::size_t kBackupsKept = 30;

enum class BackupReason {
    Daily, // the file as the day's first write found it
    BeforeDelete, // the master before a row delete
    BeforeRestore, // the master before an older version replaced it
};

// A local date and time of day, to the second.
struct BackupMoment
{
    Ymd date {};
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const BackupMoment&) const = default;
};

// Today() with the time of day of the system clock.
BackupMoment CurrentMoment();
// "yyyy/mm/dd hh:mm:ss".
std::string FormatMoment(const BackupMoment& moment);

struct Backup
{
    std::string fileName; // in the backup folder
    BackupReason reason = BackupReason::Daily;
    BackupMoment moment;
    int sequence = 0; // 0, or 2, 3 ... for more versions in the same second
};

// The reason as the panel shows it and the name carries it.
const char* BackupReasonText(BackupReason reason);

std::string BackupFileName(std::string_view dataFileName, const Backup& backup);
// False for a name that is not a version of this data file.
bool ParseBackupFileName(std::string_view fileName, std::string_view dataFileName, Backup* backup);

// The versions of one data file in `backupFolder`, oldest first; a folder
// that is not there holds none.
std::vector<Backup> ListBackups(const std::string& backupFolder, std::string_view dataFileName);

// Copies the data file at `dataPath` into `backupFolder` (created when
// missing) through the atomic writer, then removes the oldest versions of that
// file beyond kBackupsKept. A data file that is not there, or empty, has
// nothing to keep.
// A Daily version is made only when the folder has none of that date yet;
// `made` says whether a version was written.
IoResult BackUpDataFile(const std::string& dataPath, const std::string& backupFolder,
    BackupReason reason, const BackupMoment& now, bool* made = nullptr);

// The day's version of the master, the settings and the photo links, for the
// first write of each of them today; the first failure is returned.
IoResult BackUpDailyFile(
    const std::string& dataPath, const std::string& backupFolder, const BackupMoment& now);

// The hint strip's line when a version could not be kept but the write it
// came before was done (`done` names it: "保存", "削除" ...).
std::string BackupFailureHint(const IoResult& failure, std::string_view done);

// Puts a version back as the master: first the current master is kept as a
// BeforeRestore version (a failure there stops the restore), then the
// version's bytes replace it through the atomic writer.
IoResult RestoreMasterBackup(const std::string& masterPath, const std::string& backupFolder,
    const Backup& backup, const BackupMoment& now);

// The master's versions for the tools screen's list, newest first: one row
// each under the header row with the date-time, the reason and the number of
// registrations (its size / 72); `shown` gets the versions in row order.
void FillBackupList(const std::string& backupFolder, std::vector<Backup>* shown, Grid* list);

} // namespace memoran
