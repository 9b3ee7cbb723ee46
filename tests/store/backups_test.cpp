/*
 * Pins down how data files are copied into the backup folder, named, listed, rotated and restored.
 * Each fixture test that makes a copy writes bytes into a data file, calls BackUpDataFile or
 * RestoreMasterBackup with a moment of its own choosing, then looks at the folder through
 * ListBackups or directly. Since the moment is an argument, days, seconds and order are exact. The
 * name tests need no folder: they only send names through BackupFileName and ParseBackupFileName.
 */
#include "store/backups.h"

#include "core/atomic_writer_testing.h"
#include "core/data_folder.h"
#include "store/master_file.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace memoran {
namespace {

// The defaults stand for nine o'clock sharp, so At(2026, 12, 18) shows up in a file name as
// 20261218-090000.
BackupMoment At(int year, int month, int day, int hour = 9, int minute = 0, int second = 0)
{
    return {MakeDate(year, month, day), hour, minute, second};
}

std::vector<std::string> Names(const std::vector<Backup>& backups)
{
    std::vector<std::string> names;
    for (const Backup& backup : backups)
        names.push_back(backup.fileName);
    return names;
}

class BackupsTest : public test::TempProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because both paths below are taken from its m_data.
        TempProgramFolderTest::SetUp();
        m_master = MasterFilePath(m_data);
        m_backups = m_data.backups;
    }

    std::vector<Backup> MasterBackups() const { return ListBackups(m_backups, kMasterFileName); }

    std::string m_master;
    std::string m_backups;
};

TEST_F(BackupsTest, TheFolderStandsBesideTheDataFolder)
{
    // The slash at the end belongs to the value; the tests below rely on it when they append a
    // file name to m_backups.
    EXPECT_EQ(m_backups, m_data.program + "バックアップ/");
}

TEST(BackupNamesTest, NamesCarryFileMomentAndReason)
{
    struct Case
    {
        const char* dataFile;
        Backup backup;
        const char* name;
    };
    // A sequence of 0 leaves no trace in the name, while 3 is written as "-3" between time and
    // reason. The extension is the data file's own, .dat or .int, and comes after the reason. The
    // first member stays empty, since the name is what is being built.
    const Case cases[] = {
        {"記念日マスタ.dat", {{}, BackupReason::Daily, At(2026, 12, 18, 7, 5, 9), 0},
            "記念日マスタ_20261218-070509_日次.dat"},
        {"記念日マスタ.dat", {{}, BackupReason::BeforeDelete, At(2026, 1, 2, 23, 59, 59), 3},
            "記念日マスタ_20260102-235959-3_削除前.dat"},
        {"Memoran設定.int", {{}, BackupReason::BeforeRestore, At(2030, 6, 30), 0},
            "Memoran設定_20300630-090000_復元前.int"},
        {"写真書庫.dat", {{}, BackupReason::Daily, At(2026, 12, 18), 0},
            "写真書庫_20261218-090000_日次.dat"},
    };
    // Each name is built and then parsed again, so the two functions must agree on every part,
    // including the sequence 0 that the name does not show.
    for (const Case& c : cases) {
        EXPECT_EQ(BackupFileName(c.dataFile, c.backup), c.name);
        Backup parsed;
        ASSERT_TRUE(ParseBackupFileName(c.name, c.dataFile, &parsed)) << c.name;
        EXPECT_EQ(parsed.fileName, c.name);
        EXPECT_EQ(parsed.reason, c.backup.reason);
        EXPECT_EQ(parsed.moment, c.backup.moment);
        EXPECT_EQ(parsed.sequence, c.backup.sequence);
    }
}

TEST(BackupNamesTest, OtherNamesAreNotVersions)
{
    // Apart from the data file's own name, these come close to a valid version name: wrong
    // extension, hour 25, no hyphen between date and time, an unknown reason, a hyphen without a
    // number, a temporary file's name.
    for (const char* name : {
             "記念日データ_20261218-070509_日次.dat", // another data file
             "記念日マスタ.dat",
             "記念日マスタ_20261218-070509_日次.int",
             "記念日マスタ_20261318-070509_日次.dat", // month 13
             "記念日マスタ_20261218-250509_日次.dat",
             "記念日マスタ_20261218070509_日次.dat",
             "記念日マスタ_20261218-070509_週次.dat",
             "記念日マスタ_20261218-070509-1_日次.dat", // numbering starts at 2
             "記念日マスタ_20261218-070509-_日次.dat",
             ".記念日マスタ_20261218-070509_日次.dat.memoran-tmp-1-0000abcd",
         }) {
        Backup parsed;
        EXPECT_FALSE(ParseBackupFileName(name, kMasterFileName, &parsed)) << name;
    }
}

TEST_F(BackupsTest, KeepsThirtyVersionsRemovingTheOldestFirst)
{
    // All 33 moments lie on one day, a minute apart. BeforeDelete is used because Daily would make
    // only one version for that day.
    for (int i = 0; i < 33; ++i) {
        WriteBytes(m_master, "version " + std::to_string(i));
        bool made = false;
        ASSERT_TRUE(BackUpDataFile(
            m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18, 10, i, 0), &made)
                        .ok());
        EXPECT_TRUE(made);
    }
    const std::vector<Backup> kept = MasterBackups();
    ASSERT_EQ(kept.size(), kBackupsKept);
    // Versions 0, 1 and 2 went; 3 is now the oldest, 32 the newest.
    EXPECT_EQ(ReadBytes(m_backups + kept.front().fileName), "version 3");
    EXPECT_EQ(ReadBytes(m_backups + kept.back().fileName), "version 32");
    // The list runs from oldest to newest, which is what front() and back() above depend on.
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_LT(kept[i - 1].moment, kept[i].moment);
}

TEST_F(BackupsTest, EachFileRotatesOnItsOwn)
{
    const std::string settings = m_data.cabinet + "Memoran設定.int";
    WriteBytes(settings, "settings");
    ASSERT_TRUE(BackUpDataFile(settings, m_backups, BackupReason::Daily, At(2026, 1, 1)).ok());
    // 31 versions are one more than is kept, so a removal does happen while the settings' version
    // lies in the same folder.
    for (int i = 0; i < 31; ++i) {
        WriteBytes(m_master, "master " + std::to_string(i));
        ASSERT_TRUE(BackUpDataFile(
            m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18, 10, i, 0))
                        .ok());
    }
    EXPECT_EQ(MasterBackups().size(), kBackupsKept);
    // The settings' version is older than every master version, and stays.
    EXPECT_EQ(Names(ListBackups(m_backups, "Memoran設定.int")),
        (std::vector<std::string> {"Memoran設定_20260101-090000_日次.int"}));
}

TEST_F(BackupsTest, OneDailyVersionADay)
{
    WriteBytes(m_master, "morning");
    bool made = false;
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::Daily, At(2026, 12, 18, 8), &made).ok());
    EXPECT_TRUE(made);
    WriteBytes(m_master, "noon");
    // made is still true from the first call, so the false below shows that the skipped call sets
    // it. Skipping counts as success.
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::Daily, At(2026, 12, 18, 12), &made).ok());
    EXPECT_FALSE(made);
    // A delete keeps its own version whatever the day's one.
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18, 12), &made)
            .ok());
    EXPECT_TRUE(made);
    // Midnight is only 16 hours after the morning's version: the calendar date decides, not the
    // time elapsed.
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::Daily, At(2026, 12, 19, 0), &made).ok());
    EXPECT_TRUE(made);
    ASSERT_EQ(Names(MasterBackups()),
        (std::vector<std::string> {"記念日マスタ_20261218-080000_日次.dat",
            "記念日マスタ_20261218-120000_削除前.dat", "記念日マスタ_20261219-000000_日次.dat"}));
    // The noon call must not have replaced the morning's bytes either.
    EXPECT_EQ(ReadBytes(m_backups + MasterBackups()[0].fileName), "morning");
}

TEST_F(BackupsTest, VersionsWithinOneSecondAreNumbered)
{
    // At gives 09:00:00 on each round, so the three names collide. The first stays without a
    // number, the next ones get -2 and -3, and the list keeps them in the order they were written.
    for (const char* bytes : {"a", "b", "c"}) {
        WriteBytes(m_master, bytes);
        ASSERT_TRUE(
            BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18)).ok());
    }
    const std::vector<Backup> kept = MasterBackups();
    ASSERT_EQ(Names(kept),
        (std::vector<std::string> {"記念日マスタ_20261218-090000_削除前.dat",
            "記念日マスタ_20261218-090000-2_削除前.dat",
            "記念日マスタ_20261218-090000-3_削除前.dat"}));
    EXPECT_EQ(ReadBytes(m_backups + kept[2].fileName), "c");
}

TEST_F(BackupsTest, NoDataFileNothingToKeep)
{
    // Starts as true so that the call has to clear it.
    bool made = true;
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18), &made)
            .ok());
    EXPECT_FALSE(made);
    // Not even an empty folder is created when there is nothing to copy.
    EXPECT_FALSE(Exists(m_backups));
}

TEST_F(BackupsTest, AFolderThatCannotBeWrittenFailsAndTouchesNothing)
{
    WriteBytes(m_master, "the master");
    // A file where the folder should be: refused for root as well.
    WriteBytes(m_data.program + "バックアップ", "in the way");
    const IoResult result
        = BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(ReadBytes(m_master), "the master");
    EXPECT_EQ(ReadBytes(m_data.program + "バックアップ"), "in the way");
}

TEST_F(BackupsTest, AFailingWriteLeavesNoHalfVersion)
{
    WriteBytes(m_master, std::string(720, 'x'));
    // Armed only after the master is written, so the setup cannot run into the failure.
    FailWriteForTesting(100, ENOSPC);
    EXPECT_EQ(
        BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 18)).code, 61);
    EXPECT_TRUE(MasterBackups().empty());
    // ListBackups shows only names it recognises; looking at the folder itself also catches a
    // temporary file left behind.
    EXPECT_TRUE(std::filesystem::is_empty(m_backups));
}

TEST_F(BackupsTest, RestoreKeepsTheCurrentMasterFirst)
{
    WriteBytes(m_master, "old");
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 17)).ok());
    WriteBytes(m_master, "current");
    // Fetched before the restore, which adds a version of its own to the folder.
    const Backup old = MasterBackups().at(0);

    ASSERT_TRUE(RestoreMasterBackup(m_master, m_backups, old, At(2026, 12, 18, 20)).ok());
    EXPECT_EQ(ReadBytes(m_master), "old");
    const std::vector<Backup> kept = MasterBackups();
    // The restored version stays in the folder. The new one has the later moment, the 18th against
    // the 17th, and so stands at index 1.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].reason, BackupReason::BeforeRestore);
    EXPECT_EQ(ReadBytes(m_backups + kept[1].fileName), "current");
}

TEST_F(BackupsTest, RestoreStopsWhenTheCurrentMasterCannotBeKept)
{
    WriteBytes(m_master, "old");
    ASSERT_TRUE(
        BackUpDataFile(m_master, m_backups, BackupReason::BeforeDelete, At(2026, 12, 17)).ok());
    WriteBytes(m_master, "current");
    // Armed after the old version exists, so that the first write it can hit belongs to the
    // restore. The master may be overwritten only once its copy is stored.
    FailWriteForTesting(0, ENOSPC);
    EXPECT_FALSE(
        RestoreMasterBackup(m_master, m_backups, MasterBackups().at(0), At(2026, 12, 18)).ok());
    EXPECT_EQ(ReadBytes(m_master), "current");
}

} // namespace
} // namespace memoran
