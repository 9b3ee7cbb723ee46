/*
 * Checks the path helpers, first as plain string work and then against a real temporary folder.
 * The string cases fix "/" as the separator and cover empty and non-ASCII paths. The folder tests
 * call MakeFolderPath and judge it by what is on disk afterwards, including when levels already
 * exist or a file blocks the way.
 */
#include "core/paths.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace memoran {
namespace {

using test::TempFolderTest;

struct EnsureCase
{
    std::string path;
    std::string expected;
};

class EnsureTrailingBackslashTest : public ::testing::TestWithParam<EnsureCase>
{
};

TEST_P(EnsureTrailingBackslashTest, ChangesTheArgumentAndReturnsIt)
{
    // A local copy is needed because the function changes its argument, and GetParam() is const.
    std::string path = GetParam().path;
    std::string returned = EnsureTrailingBackslash(path);
    EXPECT_EQ(returned, GetParam().expected);
    EXPECT_EQ(path, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, EnsureTrailingBackslashTest,
    ::testing::Values(EnsureCase {"/photos", "/photos/"}, EnsureCase {"/photos/", "/photos/"},
        EnsureCase {"顔写真書庫", "顔写真書庫/"}, EnsureCase {"", "/"}));

// The folder part keeps its trailing separator, so folder followed by fileName gives fullPath
// again in every case. Without a separator the folder is empty.
struct SplitCase
{
    std::string fullPath;
    std::string folder;
    std::string fileName;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitPathTest, SplitsAtTheLastSeparator)
{
    PathParts parts = SplitPath(GetParam().fullPath);
    EXPECT_EQ(parts.folder, GetParam().folder);
    EXPECT_EQ(parts.fileName, GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTest,
    ::testing::Values(SplitCase {"/photos/a.jpg", "/photos/", "a.jpg"},
        SplitCase {"a.jpg", "", "a.jpg"}, SplitCase {"/a.jpg", "/", "a.jpg"},
        SplitCase {"/photos/", "/photos/", ""},
        SplitCase {"rel/顔写真書庫/太郎.JPG", "rel/顔写真書庫/", "太郎.JPG"},
        SplitCase {"", "", ""}));

using MakeFolderPathTest = TempFolderTest;

TEST_F(MakeFolderPathTest, CreatesEveryMissingLevel)
{
    MakeFolderPath(m_root + "a/b/c");
    EXPECT_TRUE(IsFolder(m_root + "a/b/c"));
}

TEST_F(MakeFolderPathTest, CreatesJustTheLastLevelAndRepeatsQuietly)
{
    // Making the parent beforehand leaves one level for MakeFolderPath to create. The path's
    // trailing separator must not add a further entry, hence the count of 1.
    ASSERT_EQ(::mkdir((m_root + "DataCabinet").c_str(), 0755), 0);
    MakeFolderPath(m_root + "DataCabinet/顔写真書庫/");
    EXPECT_TRUE(IsFolder(m_root + "DataCabinet/顔写真書庫"));
    EXPECT_EQ(EntryCount(m_root + "DataCabinet"), 1u);
    MakeFolderPath(m_root + "DataCabinet/顔写真書庫/");
    EXPECT_TRUE(IsFolder(m_root + "DataCabinet/顔写真書庫"));
}

TEST_F(MakeFolderPathTest, AFileInTheWayIsIgnored)
{
    // A regular file cannot hold a subfolder, so creation has to fail. The call reports nothing
    // here; the test checks that no folder appeared and that the file still holds "x".
    ASSERT_TRUE(WriteFileAtomic(m_root + "file", "x").ok());
    MakeFolderPath(m_root + "file/sub");
    EXPECT_FALSE(IsFolder(m_root + "file/sub"));
    EXPECT_EQ(Read(m_root + "file"), "x");
}

} // namespace
} // namespace memoran
