/*
 * Covers listing the files of a photo folder and remembering the import folder in a small text
 * file. The listing tests work on real files under a temporary program folder. The import tests
 * write the text file by hand or through WriteImportFolder, then read it back, including the
 * fallbacks for missing, empty and oversized files.
 */
#include "store/photo_folder.h"

#include "core/atomic_writer.h"
#include "core/data_folder.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace memoran;

namespace {

class PhotoFolderTest : public test::TempProgramFolderTest
{
};

TEST_F(PhotoFolderTest, ListsRegularFilesOnly)
{
    const std::string folder = m_data.program + "photos/";
    std::filesystem::create_directories(folder + "sub.jpg");
    WriteBytes(folder + "a.jpg", "x");
    WriteBytes(folder + "B.GIF", "y");
    std::vector<std::string> names;
    ASSERT_TRUE(ListFolderFiles(folder, &names).ok());
    // The test does not depend on the order of the listing. After sorting, "B" (0x42) comes before
    // "a" (0x61).
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"B.GIF", "a.jpg"}));
}

TEST_F(PhotoFolderTest, AMissingFolderIsAnErrorWithNoNames)
{
    // Filled beforehand to show that a failed listing clears the caller's names.
    std::vector<std::string> names {"left over"};
    EXPECT_EQ(ListFolderFiles(m_data.program + "none/", &names).code, 53);
    EXPECT_TRUE(names.empty());
}

struct ImportFolderCase
{
    const char* name;
    const char* bytes; // null: no file
    const char* folder;
};

class ImportFolderTest : public test::TempProgramFolderTest,
                         public ::testing::WithParamInterface<ImportFolderCase>
{
};

TEST_P(ImportFolderTest, FirstFieldOfTheFirstLineOrTheRoot)
{
    // Null leaves the file absent, while "" creates one of zero bytes; both must give "/".
    if (GetParam().bytes != nullptr)
        WriteBytes(ImportFolderFilePath(m_data), GetParam().bytes);
    EXPECT_EQ(ReadImportFolder(ImportFolderFilePath(m_data), m_data.program), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportFolderTest,
    ::testing::Values(ImportFolderCase {"Missing", nullptr, "/"},
        ImportFolderCase {"Empty", "", "/"},
        ImportFolderCase {"OneLine", "/home/u/写真/\r\n", "/home/u/写真/"},
        ImportFolderCase {"NoLineEnd", "/home/u/", "/home/u/"},
        ImportFolderCase {"Fields", "/home/u/,other\r\nsecond\r\n", "/home/u/"},
        ImportFolderCase {"EmptyFirstField", ",/home/u/\r\n", "/"}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file (here one over the small-file bound, as a planted 2 GB file
// would be) says nothing to trust: the program folder, not a 1 MB path.
TEST_F(PhotoFolderTest, AFileOverTheBoundGivesTheProgramFolder)
{
    // Exceeds the limit by the 11 bytes of the first line. That line would be a valid answer by
    // itself, so the result shows that the whole file is rejected.
    WriteBytes(ImportFolderFilePath(m_data), "/media/u/\r\n" + std::string(kSmallFileLimit, 'a'));
    EXPECT_EQ(ReadImportFolder(ImportFolderFilePath(m_data), m_data.program), m_data.program);
}

TEST_F(PhotoFolderTest, WrittenFolderIsReadBack)
{
    ASSERT_TRUE(WriteImportFolder(ImportFolderFilePath(m_data), "/media/カメラ/").ok());
    // The writer adds the CR LF, and the reader strips it again.
    EXPECT_EQ(ReadBytes(ImportFolderFilePath(m_data)), "/media/カメラ/\r\n");
    EXPECT_EQ(ReadImportFolder(ImportFolderFilePath(m_data), m_data.program), "/media/カメラ/");
}

} // namespace
