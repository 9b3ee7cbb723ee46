/*
 * Checks how a state folder's path is derived from a data folder, an XDG state value and a home
 * folder, and how that folder is then made on disk. The path function gets both environment values
 * as arguments, so the cases need no change to the process's environment. The parameterized cases
 * settle which base folder wins. The fixture tests work on real folders and links under m_root,
 * which already ends in a separator. Where both functions are used, the path is computed first and
 * then handed to EnsureStateFolder.
 */
#include "core/state_folder.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

namespace memoran {
namespace {

using test::TempFolderTest;

// "memoraku/" then sixteen hex digits and the separator.
const std::regex kStateLeaf("/memoraku/[0-9a-f]{16}/$");

struct RootCase
{
    const char* xdgStateHome;
    const char* home;
    const char* expectedRoot; // before "/memoraku/"; null: no folder at all
};

class StateRootTest : public ::testing::TestWithParam<RootCase>
{
};

TEST_P(StateRootTest, TakesTheBaseDirectoryRules)
{
    const RootCase& c = GetParam();
    std::string path = StateFolderPathFor("/data/family/", c.xdgStateHome, c.home);
    if (c.expectedRoot == nullptr) {
        EXPECT_EQ(path, "");
        return;
    }
    std::string root = c.expectedRoot;
    ASSERT_GE(path.size(), root.size());
    // The 10 is the length of "/memoraku/". For the root "/xdg/state" the first 20 characters are
    // compared, so a base given with a trailing slash must not yield a doubled one.
    EXPECT_EQ(path.substr(0, root.size() + 10), root + "/memoraku/") << path;
    EXPECT_TRUE(std::regex_search(path, kStateLeaf)) << path;
}

// An empty XDG value counts as unset, just as null does. The home folder must be absolute too:
// with no usable base the result is an empty path, not a relative one.
INSTANTIATE_TEST_SUITE_P(StateFolder, StateRootTest,
    ::testing::Values(RootCase {"/xdg/state", "/home/hanako", "/xdg/state"},
        RootCase {"/xdg/state/", "/home/hanako", "/xdg/state"},
        // A relative XDG value is ignored, as the base directory rules say.
        RootCase {"state", "/home/hanako", "/home/hanako/.local/state"},
        RootCase {"", "/home/hanako", "/home/hanako/.local/state"},
        RootCase {nullptr, "/home/hanako/", "/home/hanako/.local/state"},
        RootCase {nullptr, nullptr, nullptr}, RootCase {nullptr, "relative", nullptr}));

class StateFolderTest : public TempFolderTest
{
};

TEST_F(StateFolderTest, OneFolderPerDataFolderWhateverItsSpelling)
{
    std::string a = m_root + "a";
    std::string b = m_root + "b";
    ASSERT_EQ(::mkdir(a.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(b.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(a.c_str(), (m_root + "link").c_str()), 0);

    std::string ofA = StateFolderPathFor(a + "/", "/s", nullptr);
    EXPECT_EQ(StateFolderPathFor(a, "/s", nullptr), ofA);
    EXPECT_EQ(StateFolderPathFor(m_root + "link/", "/s", nullptr), ofA);
    // b exists, so "b/.." really leads back to m_root and the path can be resolved on disk.
    EXPECT_EQ(StateFolderPathFor(m_root + "b/../a/", "/s", nullptr), ofA);
    // Guards against a name that is the same for every data folder, which the equalities above
    // would let through.
    EXPECT_NE(StateFolderPathFor(b, "/s", nullptr), ofA);
}

TEST_F(StateFolderTest, AFolderNotMadeYetFindsTheStateItWillHave)
{
    // The data folder is settled before the first start creates it.
    ASSERT_EQ(::mkdir((m_root + "real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((m_root + "real").c_str(), (m_root + "link").c_str()), 0);
    // At the first call only "link" exists. The part that exists has to be resolved and the
    // missing rest appended, giving real/家族/data, or the name would change once the folders are
    // made.
    const std::string spelled = m_root + "link/家族/data/";
    const std::string before = StateFolderPathFor(spelled, "/s", nullptr);
    ASSERT_EQ(::mkdir((m_root + "real/家族").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((m_root + "real/家族/data").c_str(), 0700), 0);
    EXPECT_EQ(StateFolderPathFor(spelled, "/s", nullptr), before);
    EXPECT_EQ(StateFolderPathFor(m_root + "real/家族/data", "/s", nullptr), before);
}

// The literal digits pin both the hash and the text fed to it. If either changed, an existing data
// folder would be given another state folder and its earlier state would not be found.
TEST_F(StateFolderTest, TheNameStaysFromOneRunToTheNext)
{
    // A folder that does not exist keeps its spelling, so the hash is of the
    // path itself: the FNV-1a of "/no/such/folder".
    EXPECT_EQ(
        StateFolderPathFor("/no/such/folder/", "/s", nullptr), "/s/memoraku/bf65240778b7aa36/");
}

TEST_F(StateFolderTest, EnsureMakesEveryLevelPrivate)
{
    std::string folder = StateFolderPathFor(m_root + "data", (m_root + "state").c_str(), nullptr);
    ASSERT_TRUE(EnsureStateFolder(folder).ok());
    // None of the three levels exists beforehand, so each must get its mode from
    // EnsureStateFolder. The last entry is the hashed folder without its closing separator.
    for (const std::string& level :
        {m_root + "state", m_root + "state/memoraku", folder.substr(0, folder.size() - 1)}) {
        struct stat info
        {
        };
        ASSERT_EQ(::stat(level.c_str(), &info), 0) << level;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << level;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
    }
    EXPECT_TRUE(EnsureStateFolder(folder).ok()) << "a second call finds it there";
}

TEST_F(StateFolderTest, EnsureReportsAFileInTheWay)
{
    // A regular file stands where the first level should be, so nothing can be created beneath it.
    std::ofstream(m_root + "state") << "x";
    IoResult result = EnsureStateFolder(m_root + "state/memoraku/0123/");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.code, 75) << result.description;
    // An empty path is what StateFolderPathFor gives when there is no base folder, so passing it
    // on must end in an error.
    EXPECT_FALSE(EnsureStateFolder("").ok());
    EXPECT_FALSE(EnsureStateFolder("relative/state/").ok());
}

} // namespace
} // namespace memoran
