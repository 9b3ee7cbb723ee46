#include "core/data_folder.h"
#include "core/state_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace memoran {
namespace {

enum class Layout { Portable, ReadOnly, Installed };

struct FolderCase
{
    const char* home;
    const char* executable;
    Layout layout;
    const char* userData;
    const char* data;
    const char* manual; // relative to the executable's folder for an installation
};

class ResolveProgramFoldersTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(ResolveProgramFoldersTest, DataAndManualFolders)
{
    const FolderCase& c = GetParam();
    FolderFacts facts;
    facts.home = c.home;
    facts.executablePath = c.executable;
    facts.workingFolder = "/home/u";
    facts.executableFolderWritable = c.layout == Layout::Portable;
    facts.installedLayout = c.layout == Layout::Installed;
    facts.userDataFolder = c.userData;
    const ProgramFolders folders = ResolveProgramFolders(facts);
    EXPECT_EQ(folders.data, c.data);
    std::string manual = c.manual;
    if (c.layout == Layout::Installed)
        manual += InstalledManualFolderFromExecutable();
    EXPECT_EQ(folders.manual, manual);
}

constexpr const char* kUserData = "/home/u/.local/share/Memoran";

INSTANTIATE_TEST_SUITE_P(Cases, ResolveProgramFoldersTest,
    ::testing::Values(
        // A portable copy keeps everything beside itself, wherever it runs.
        FolderCase {nullptr, "/opt/memoraku/memoran", Layout::Portable, kUserData, "/opt/memoraku/",
            "/opt/memoraku/"},
        FolderCase {
            "", "/opt/memoraku/memoran", Layout::Portable, "", "/opt/memoraku/", "/opt/memoraku/"},
        FolderCase {nullptr, "", Layout::Portable, "", "/home/u/", "/home/u/"},
        FolderCase {nullptr, "/memoran", Layout::Portable, "", "/", "/"},
        // A folder it cannot write to: the data go to the user's folder, the
        // manual stays with the program.
        FolderCase {nullptr, "/media/cd/memoran", Layout::ReadOnly, kUserData,
            "/home/u/.local/share/Memoran/", "/media/cd/"},
        // An installation, even one its user may write to (root, a home prefix).
        FolderCase {nullptr, "/usr/bin/memoran", Layout::Installed, kUserData,
            "/home/u/.local/share/Memoran/", "/usr/bin/"},
        // Without a user folder to go to, the old place beside the program.
        FolderCase {nullptr, "/usr/bin/memoran", Layout::Installed, "", "/usr/bin/", "/usr/bin/"},
        // MEMORAKU_HOME overrides both layouts; the manual does not move.
        FolderCase {"/srv/家族", "/opt/memoraku/memoran", Layout::Portable, kUserData, "/srv/家族/",
            "/opt/memoraku/"},
        FolderCase {"/srv/家族/", "/usr/bin/memoran", Layout::Installed, kUserData, "/srv/家族/",
            "/usr/bin/"},
        FolderCase {"data/mem", "/usr/bin/memoran", Layout::ReadOnly, kUserData,
            "/home/u/data/mem/", "/usr/bin/"}));

TEST(InstalledManualFolderTest, LeadsFromTheProgramsFolderToItsDocumentation)
{
    const std::string_view folder = InstalledManualFolderFromExecutable();
    EXPECT_EQ(folder, "../share/doc/memoraku/");
}

TEST(DataFolderTest, PlacesEveryFolderUnderTheProgramFolder)
{
    const DataFolder folder = DataFolderAt("/tmp/memoraku-home");
    EXPECT_EQ(folder.program, "/tmp/memoraku-home/");
    EXPECT_EQ(folder.cabinet, "/tmp/memoraku-home/DataCabinet/");
    EXPECT_EQ(folder.photos, "/tmp/memoraku-home/顔写真書庫/");
    EXPECT_EQ(folder.backups, "/tmp/memoraku-home/バックアップ/");
    EXPECT_EQ(folder.manual, "/tmp/memoraku-home/");
    EXPECT_EQ(folder.state, StateFolderPath("/tmp/memoraku-home/"));
    EXPECT_EQ(
        DataFolderAt("/srv/家族/", "/usr/share/doc/memoraku/").manual, "/usr/share/doc/memoraku/");
}

TEST(DataFolderTest, ARelativeFolderIsTakenFromTheWorkingFolder)
{
    char working[4096];
    ASSERT_NE(::getcwd(working, sizeof working), nullptr);
    EXPECT_EQ(DataFolderAt("data/mem").program, std::string(working) + "/data/mem/");
}

TEST(DataFolderTest, TheCommandLineWinsAndWithoutItTheExecutablesFolder)
{
    EXPECT_EQ(SettleDataFolder("/srv/家族", "").program, "/srv/家族/");
    if (const char* home = std::getenv("MEMORAKU_HOME"); home && *home)
        GTEST_SKIP() << "MEMORAKU_HOME is set for this run";
    // The build folder is a portable copy: writable, no documentation folder.
    const DataFolder folder = SettleDataFolder("", "/nonexistent/user-data");
    ASSERT_FALSE(folder.program.empty());
    EXPECT_EQ(folder.program.front(), '/');
    EXPECT_EQ(folder.program.back(), '/');
    EXPECT_EQ(::access((folder.program + "core_data_folder_test").c_str(), X_OK), 0)
        << folder.program;
    EXPECT_EQ(folder.manual, folder.program);
}

} // namespace
} // namespace memoran
