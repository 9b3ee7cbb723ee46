/*
 * Checks how the program's base folder is chosen and how the data and photo folders follow from
 * it. ResolveProgramFolder is tested as a function of its three inputs, while the fixture tests go
 * through ProgramFolder and a testing override. That override outlives a single call, so the
 * fixture clears it after each test.
 */
#include "core/program_folder.h"
#include "core/program_folder_testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace memoran {
namespace {

struct FolderCase
{
    const char* home;
    const char* executable;
    const char* working;
    const char* expected;
};

class ResolveProgramFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(ResolveProgramFolderTest, HomeOverridesTheExecutablesFolder)
{
    const FolderCase& c = GetParam();
    EXPECT_EQ(ResolveProgramFolder(c.home, c.executable, c.working), c.expected);
}

// A null or empty home falls back to the executable's folder, and an empty executable to the
// working folder. A relative home is joined to the working folder: "data/mem" with "/home/u" gives
// "/home/u/data/mem/".
INSTANTIATE_TEST_SUITE_P(Cases, ResolveProgramFolderTest,
    ::testing::Values(FolderCase {nullptr, "/opt/memoraku/memoran", "/home/u", "/opt/memoraku/"},
        FolderCase {"", "/opt/memoraku/memoran", "/home/u", "/opt/memoraku/"},
        FolderCase {"/srv/家族", "/opt/memoraku/memoran", "/home/u", "/srv/家族/"},
        FolderCase {"/srv/家族/", "/opt/memoraku/memoran", "/home/u", "/srv/家族/"},
        FolderCase {"data/mem", "/opt/memoraku/memoran", "/home/u", "/home/u/data/mem/"},
        FolderCase {nullptr, "", "/home/u", "/home/u/"},
        FolderCase {nullptr, "/memoran", "/home/u", "/"}));

class ProgramFolderTest : public ::testing::Test
{
protected:
    // Without this, the folder set by one test would still apply to the next one in the same
    // process.
    void TearDown() override { SetProgramFolderForTesting(std::nullopt); }
};

TEST_F(ProgramFolderTest, TestingFolderPlacesEveryFolder)
{
    SetProgramFolderForTesting("/tmp/memoraku-home");
    EXPECT_EQ(ProgramFolder(), "/tmp/memoraku-home/");
    EXPECT_EQ(DataFolder(), "/tmp/memoraku-home/DataCabinet/");
    EXPECT_EQ(PhotoFolderPath(), "/tmp/memoraku-home/顔写真書庫/");
}

TEST_F(ProgramFolderTest, WithoutOverrideItIsTheExecutablesFolder)
{
    // A non-empty value would take precedence over the executable's folder. An empty one counts as
    // unset, as in the table above.
    if (const char* home = std::getenv("MEMORAKU_HOME"); home && *home)
        GTEST_SKIP() << "MEMORAKU_HOME is set for this run";
    // Setting a folder and then clearing it shows that nothing of the earlier override remains.
    SetProgramFolderForTesting("/elsewhere");
    SetProgramFolderForTesting(std::nullopt);
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // Looks for this test's own binary in the folder, so the name here must match the built
    // executable.
    EXPECT_EQ(::access((folder + "core_program_folder_test").c_str(), X_OK), 0) << folder;
}

} // namespace
} // namespace memoran
