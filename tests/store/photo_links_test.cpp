#include "store/photo_links.h"

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/paths.h"
#include "core/program_folder.h"
#include "store/cp932.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::StoreTablesTest;

using test::Bytes;
using test::Hex;
using test::Spaces;

std::string Link(const std::string& fileName, const std::string& name)
{
    return EncodeField(fileName, 60) + EncodeField(name, 20) + "\r\n";
}

std::vector<std::string> Files(const std::vector<PhotoEntry>& list)
{
    std::vector<std::string> names;
    for (const PhotoEntry& entry : list)
        names.push_back(entry.fileName + "=" + entry.name);
    return names;
}

class PhotoLinksTest : public test::StoreTablesTest
{
protected:
    void SetUp() override
    {
        StoreTablesTest::SetUp();
        MakeFolderPath(DataFolder());
    }
};

TEST_F(PhotoLinksTest, WritesEightyTwoByteRecordsDenselyFromOne)
{
    IoResult result = WritePhotoLinks({{"S011.JPG", "山田花子"}, {"b.jpg", "Taro"}});
    ASSERT_TRUE(result.ok()) << result.description;
    const std::string expected = "S011.JPG" + Spaces(52)
        + Bytes({0x8E, 0x52, 0x93, 0x63, 0x89, 0xD4, 0x8E, 0x71}) + Spaces(12) + "\r\n" + "b.jpg"
        + Spaces(55) + "Taro" + Spaces(16) + "\r\n";
    ASSERT_EQ(expected.size(), 164u);
    EXPECT_EQ(Hex(ReadBytes(PhotoLinkFilePath())), Hex(expected));

    ASSERT_TRUE(LoadPhotoLinks(&Tables().links).ok());
    EXPECT_EQ(
        Files(Tables().links), (std::vector<std::string> {"S011.JPG=山田花子", "b.jpg=Taro"}));
}

TEST_F(PhotoLinksTest, SaveSkipsPlaceholdersAndUnnamedPhotos)
{
    ASSERT_TRUE(SavePhotoLinks({
                                   {"a.jpg", "A"},
                                   {"No_Data.JPG", "B"},
                                   {"x_No_Data.jpg", "C"},
                                   {"b.jpg", ""},
                                   {"no_data.jpg", "D"},
                                   {"../c.jpg", "E"},
                               })
                    .ok());
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath()), Link("a.jpg", "A") + Link("no_data.jpg", "D"));
}

TEST_F(PhotoLinksTest, MissingFileIsCreatedEmpty)
{
    Tables().links = {{"old.jpg", "Old"}};
    ASSERT_TRUE(LoadPhotoLinks(&Tables().links).ok());
    EXPECT_TRUE(Tables().links.empty());
    ASSERT_TRUE(Exists(PhotoLinkFilePath()));
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath()), "");
}

TEST_F(PhotoLinksTest, ExistingLinksReaderNeverCreatesTheFile)
{
    Tables().links = {{"old.jpg", "Old"}};
    EXPECT_EQ(ReadExistingPhotoLinks(&Tables().links).code, 53);
    EXPECT_TRUE(Tables().links.empty());
    EXPECT_TRUE(DataFolderEntries().empty());

    std::string bad = Link("b.jpg", "B");
    bad[60] = '\xFF';
    const std::string bytes = Link("a.jpg", "A") + bad + Link("../c.jpg", "C");
    WriteBytes(PhotoLinkFilePath(), bytes);
    IoResult result = ReadExistingPhotoLinks(&Tables().links);
    EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    EXPECT_EQ(Files(Tables().links), (std::vector<std::string> {"a.jpg=A"}));
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath()), bytes);
}

TEST_F(PhotoLinksTest, PartialLastRecordIsIgnored)
{
    WriteBytes(PhotoLinkFilePath(),
        Link("a.jpg", "A") + Link("b.jpg", "B") + Link("c.jpg", "C").substr(0, 40));
    ASSERT_TRUE(LoadPhotoLinks(&Tables().links).ok());
    EXPECT_EQ(Files(Tables().links), (std::vector<std::string> {"a.jpg=A", "b.jpg=B"}));
}

struct NameCase
{
    const char* fileName;
    bool plain;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.fileName << '"';
}

class PhotoFileNameTest : public PhotoLinksTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(PhotoFileNameTest, OnlyPlainFileNamesAreLoaded)
{
    EXPECT_EQ(IsPlainFileName(GetParam().fileName), GetParam().plain);
    WriteBytes(PhotoLinkFilePath(),
        Link("first.jpg", "A") + Link(GetParam().fileName, "B") + Link("last.jpg", "C"));
    ASSERT_TRUE(LoadPhotoLinks(&Tables().links).ok());
    std::vector<std::string> expected = {"first.jpg=A"};
    if (GetParam().plain)
        expected.push_back(std::string(GetParam().fileName) + "=B");
    expected.push_back("last.jpg=C");
    EXPECT_EQ(Files(Tables().links), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PhotoFileNameTest,
    ::testing::Values(NameCase {"x.jpg", true}, NameCase {"..x.jpg", true},
        NameCase {"写真 1.jpg", true}, NameCase {"../x.jpg", false}, NameCase {"sub/x.jpg", false},
        NameCase {"/etc/passwd", false}, NameCase {"..\\x.jpg", false}, NameCase {"..", false},
        NameCase {".", false}, NameCase {"", false}));

TEST_F(PhotoLinksTest, UndecodableRecordIsReportedAndDropped)
{
    std::string bytes = Link("a.jpg", "A") + Link("b.jpg", "B") + Link("c.jpg", "C");
    bytes[82 + 60] = '\xFF';
    WriteBytes(PhotoLinkFilePath(), bytes);
    IoResult result = LoadPhotoLinks(&Tables().links);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    EXPECT_EQ(Files(Tables().links), (std::vector<std::string> {"a.jpg=A", "c.jpg=C"}));
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath()), bytes);
}

TEST_F(PhotoLinksTest, FailedRewriteKeepsTheOldLinks)
{
    const std::string before = Link("a.jpg", "A");
    WriteBytes(PhotoLinkFilePath(), before);
    FailRenameForTesting(EACCES);
    EXPECT_EQ(SavePhotoLinks({{"b.jpg", "B"}}).code, 70);
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath()), before);
    EXPECT_EQ(DataFolderEntries(), std::vector<std::string> {kPhotoLinkFileName});
}

} // namespace
} // namespace memoran
