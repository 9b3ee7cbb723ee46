/*
 * Checks the file that ties photo file names to names, both as the bytes on disk and as the list
 * loaded from them. A record is 82 bytes: 60 for the file name, 20 for the name, then CR LF. Tests
 * either lay bytes down directly and load them, or save a list and read the bytes back, so that
 * reader and writer are pinned separately. The loaded list usually lives in the shared Tables(),
 * which several tests fill with an old entry first, to show that a load replaces what was there.
 */
#include "store/photo_links.h"

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/paths.h"
#include "core/data_folder.h"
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

// Builds one expected record with the same EncodeField the store offers: 60 + 20 + 2 = 82 bytes.
// Offsets used below, such as 60 for the start of the name field, rest on this layout.
std::string Link(const std::string& fileName, const std::string& name)
{
    return EncodeField(fileName, 60) + EncodeField(name, 20) + "\r\n";
}

// Flattens each entry to "file=name", so one vector comparison checks both fields and the order of
// the records.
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
        // The base must run first: m_data is inherited, and its cabinet path is used on the next
        // line.
        StoreTablesTest::SetUp();
        MakeFolderPath(m_data.cabinet);
    }
};

TEST_F(PhotoLinksTest, WritesEightyTwoByteRecordsDenselyFromOne)
{
    IoResult result
        = WritePhotoLinks(PhotoLinkFilePath(m_data), {{"S011.JPG", "山田花子"}, {"b.jpg", "Taro"}});
    ASSERT_TRUE(result.ok()) << result.description;
    // Spelled out by hand rather than with Link, so the padding and the encoding are checked
    // independently of EncodeField. The four kanji take 8 bytes and 12 spaces fill the field to
    // 20; with the file name's 8 + 52 bytes and CR LF that is 82, and two records make 164.
    const std::string expected = "S011.JPG" + Spaces(52)
        + Bytes({0x8E, 0x52, 0x93, 0x63, 0x89, 0xD4, 0x8E, 0x71}) + Spaces(12) + "\r\n" + "b.jpg"
        + Spaces(55) + "Taro" + Spaces(16) + "\r\n";
    ASSERT_EQ(expected.size(), 164u);
    EXPECT_EQ(Hex(ReadBytes(PhotoLinkFilePath(m_data))), Hex(expected));

    ASSERT_TRUE(LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).ok());
    EXPECT_EQ(
        Files(Tables().links), (std::vector<std::string> {"S011.JPG=山田花子", "b.jpg=Taro"}));
}

TEST_F(PhotoLinksTest, SaveSkipsPlaceholdersAndUnnamedPhotos)
{
    // Only two of the six entries reach the file, yet the save succeeds. "No_Data" is matched by
    // case and also after a prefix, so "no_data.jpg" is an ordinary photo and stays. "b.jpg" goes
    // for its empty name, "../c.jpg" because it is not a plain file name.
    ASSERT_TRUE(SavePhotoLinks(PhotoLinkFilePath(m_data),
        {
            {"a.jpg", "A"},
            {"No_Data.JPG", "B"},
            {"x_No_Data.jpg", "C"},
            {"b.jpg", ""},
            {"no_data.jpg", "D"},
            {"../c.jpg", "E"},
        })
                    .ok());
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), Link("a.jpg", "A") + Link("no_data.jpg", "D"));
}

TEST_F(PhotoLinksTest, MissingFileIsCreatedEmpty)
{
    // The old entry shows that loading from a missing file empties the list instead of leaving it
    // alone.
    Tables().links = {{"old.jpg", "Old"}};
    ASSERT_TRUE(LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).ok());
    EXPECT_TRUE(Tables().links.empty());
    ASSERT_TRUE(Exists(PhotoLinkFilePath(m_data)));
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), "");
}

TEST_F(PhotoLinksTest, ExistingLinksReaderNeverCreatesTheFile)
{
    Tables().links = {{"old.jpg", "Old"}};
    // Here a missing file is an error, code 53, whereas LoadPhotoLinks creates it and succeeds.
    // The list is emptied in both.
    EXPECT_EQ(ReadExistingPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).code, 53);
    EXPECT_TRUE(Tables().links.empty());
    EXPECT_TRUE(DataFolderEntries().empty());

    std::string bad = Link("b.jpg", "B");
    // Offset 60 is the first byte of the name field, so the file name of this record still decodes
    // and only the name is damaged.
    bad[60] = '\xFF';
    // One good record, one undecodable and one whose file name is not plain. Only the first is
    // kept, and the message counts records from 1, so the damaged one is number 2.
    const std::string bytes = Link("a.jpg", "A") + bad + Link("../c.jpg", "C");
    WriteBytes(PhotoLinkFilePath(m_data), bytes);
    IoResult result = ReadExistingPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links);
    EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    EXPECT_EQ(Files(Tables().links), (std::vector<std::string> {"a.jpg=A"}));
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), bytes);
}

TEST_F(PhotoLinksTest, PartialLastRecordIsIgnored)
{
    // The file is 82 + 82 + 40 = 204 bytes, which holds two whole records. The 40 bytes left over
    // are dropped without an error.
    WriteBytes(PhotoLinkFilePath(m_data),
        Link("a.jpg", "A") + Link("b.jpg", "B") + Link("c.jpg", "C").substr(0, 40));
    ASSERT_TRUE(LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).ok());
    EXPECT_EQ(Files(Tables().links), (std::vector<std::string> {"a.jpg=A", "b.jpg=B"}));
}

// The flag serves twice: as the expected answer of IsPlainFileName and as whether the loader keeps
// a record with that name.
struct NameCase
{
    const char* fileName;
    bool plain;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output, instead of dumping the bytes of the struct.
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
    // The name under test sits between two good records, so a refused one must neither end the
    // load nor disturb its neighbours.
    WriteBytes(PhotoLinkFilePath(m_data),
        Link("first.jpg", "A") + Link(GetParam().fileName, "B") + Link("last.jpg", "C"));
    ASSERT_TRUE(LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).ok());
    std::vector<std::string> expected = {"first.jpg=A"};
    if (GetParam().plain)
        expected.push_back(std::string(GetParam().fileName) + "=B");
    expected.push_back("last.jpg=C");
    EXPECT_EQ(Files(Tables().links), expected);
}

// Dots at the front are no reason to refuse: "..x.jpg" is plain, while the whole names "." and
// ".." are not. Either kind of slash makes a name unusable, even the backslash, which is an
// ordinary character in a Linux file name.
INSTANTIATE_TEST_SUITE_P(Names, PhotoFileNameTest,
    ::testing::Values(NameCase {"x.jpg", true}, NameCase {"..x.jpg", true},
        NameCase {"写真 1.jpg", true}, NameCase {"../x.jpg", false}, NameCase {"sub/x.jpg", false},
        NameCase {"/etc/passwd", false}, NameCase {"..\\x.jpg", false}, NameCase {"..", false},
        NameCase {".", false}, NameCase {"", false}));

struct FitCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the list.
    const char* name;
    std::string fileName;
    PhotoNameFit fit;
};

class PhotoNameFitTest : public ::testing::TestWithParam<FitCase>
{
};

// Exactly what the 60-byte field gives back; anything else would be a link
// to a name that is not there.
TEST_P(PhotoNameFitTest, FieldHoldsTheNameExactly)
{
    EXPECT_EQ(CheckPhotoFileName(GetParam().fileName), GetParam().fit);
}

// Lengths are counted in code page 932, extension included: 56 + 4 = 60 fits, 57 + 4 = 61 does
// not. 28 kanji take 56 bytes, so they fit with ".jpg"; a 29th gives 62. The accent and the emoji
// have no code there, and the raw bytes of the last case are not valid UTF-8 to begin with.
INSTANTIATE_TEST_SUITE_P(Names, PhotoNameFitTest,
    ::testing::Values(FitCase {"plain", "a.jpg", PhotoNameFit::Fits},
        FitCase {"ascii_60", std::string(56, 'a') + ".jpg", PhotoNameFit::Fits},
        FitCase {"ascii_61", std::string(57, 'a') + ".jpg", PhotoNameFit::TooLong},
        FitCase {"kanji_60", "写真写真写真写真写真写真写真写真写真写真写真写真写真写真.jpg",
            PhotoNameFit::Fits},
        FitCase {"kanji_62", "写真写真写真写真写真写真写真写真写真写真写真写真写真写真写.jpg",
            PhotoNameFit::TooLong},
        FitCase {"half_width_kana", "ｶﾒﾗ.jpg", PhotoNameFit::Fits},
        FitCase {"accent", "café.jpg", PhotoNameFit::Unstorable},
        FitCase {"emoji", "絵文字😀.jpg", PhotoNameFit::Unstorable},
        FitCase {"raw_code_page_932", "\x89\xd4\x8e\x71.jpg", PhotoNameFit::Unstorable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoLinksTest, NamesTheFieldsCannotHoldAreNeverWritten)
{
    const std::string before = Link("a.jpg", "A");
    WriteBytes(PhotoLinkFilePath(m_data), before);
    // 38 two-byte characters and ".jpg" come to 80 bytes, well over the field's 60.
    const std::string longName
        = "とても長い名前の写真ファイルです家族旅行で撮った花子の七五三の記念写真その一.jpg";
    // Unlike placeholders, which a save skips, these entries fail the whole save: a file name too
    // long, one with a character the code page lacks, then the same two faults in the name, where
    // 12 kanji need 24 of 20 bytes.
    for (const PhotoEntry& bad : {PhotoEntry {longName, "花子"}, PhotoEntry {"café.jpg", "花子"},
             PhotoEntry {"b.jpg", "𠮷田"}, PhotoEntry {"b.jpg", "山田花子山田花子山田花子"}}) {
        // Beside a good link, which is not dropped either.
        const IoResult result
            = SavePhotoLinks(PhotoLinkFilePath(m_data), {{"ok.jpg", "太郎"}, bad});
        EXPECT_FALSE(result.ok()) << bad.fileName << " " << bad.name;
        EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), before);
    }
}

// The name field is 20 bytes of code page 932: ten kanji fill it (30 bytes
// of UTF-8), twenty half-width kana too (twenty characters, 60 bytes of UTF-8).
TEST_F(PhotoLinksTest, ANameOfTwentyBytesIsWrittenAndReadWhole)
{
    const std::string kanji = "山田花子山田花子山田";
    // The voiced mark is a character and a byte of its own, so the groups count 7 + 7 + 6 = 20.
    const std::string kana = "ﾔﾏﾀﾞﾊﾅｺﾔﾏﾀﾞﾊﾅｺﾔﾏﾀﾞﾊﾅ";
    IoResult result
        = WritePhotoLinks(PhotoLinkFilePath(m_data), {{"a.jpg", kanji}, {"b.jpg", kana}});
    ASSERT_TRUE(result.ok()) << result.description;
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), Link("a.jpg", kanji) + Link("b.jpg", kana));
    ASSERT_TRUE(LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).ok());
    EXPECT_EQ(
        Files(Tables().links), (std::vector<std::string> {"a.jpg=" + kanji, "b.jpg=" + kana}));

    // One byte more does not fit, and nothing is written.
    EXPECT_FALSE(WritePhotoLinks(PhotoLinkFilePath(m_data), {{"a.jpg", kanji + "a"}}).ok());
    EXPECT_FALSE(WritePhotoLinks(PhotoLinkFilePath(m_data), {{"b.jpg", kana + "ｱ"}}).ok());
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), Link("a.jpg", kanji) + Link("b.jpg", kana));
}

TEST_F(PhotoLinksTest, AFileOverTheSmallFileBoundIsRefusedUntouched)
{
    // The first record is good and the file exceeds the limit by exactly those 82 bytes, so an
    // empty list shows that the size alone refuses the file.
    const std::string bytes = Link("a.jpg", "A") + std::string(kSmallFileLimit, ' ');
    WriteBytes(PhotoLinkFilePath(m_data), bytes);
    Tables().links = {{"stale.jpg", "X"}};
    // The expected code is taken from FileTooLarge itself, which keeps the test in step with it.
    EXPECT_EQ(LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links).code,
        FileTooLarge(PhotoLinkFilePath(m_data), 1).code);
    EXPECT_TRUE(Tables().links.empty());
    std::vector<PhotoEntry> links;
    EXPECT_FALSE(ReadExistingPhotoLinks(PhotoLinkFilePath(m_data), &links).ok());
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), bytes);
}

TEST_F(PhotoLinksTest, UndecodableRecordIsReportedAndDropped)
{
    std::string bytes = Link("a.jpg", "A") + Link("b.jpg", "B") + Link("c.jpg", "C");
    // 82 + 60 = 142 is the first byte of the second record's name field.
    bytes[82 + 60] = '\xFF';
    WriteBytes(PhotoLinkFilePath(m_data), bytes);
    IoResult result = LoadPhotoLinks(PhotoLinkFilePath(m_data), &Tables().links);
    // A failed result does not mean an empty list here: the records before and after the damaged
    // one are loaded.
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    EXPECT_EQ(Files(Tables().links), (std::vector<std::string> {"a.jpg=A", "c.jpg=C"}));
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), bytes);
}

TEST_F(PhotoLinksTest, FailedRewriteKeepsTheOldLinks)
{
    const std::string before = Link("a.jpg", "A");
    WriteBytes(PhotoLinkFilePath(m_data), before);
    // Armed after the old file is in place, so that it strikes the save under test.
    FailRenameForTesting(EACCES);
    EXPECT_EQ(SavePhotoLinks(PhotoLinkFilePath(m_data), {{"b.jpg", "B"}}).code, 70);
    EXPECT_EQ(ReadBytes(PhotoLinkFilePath(m_data)), before);
    // The link file being the sole entry also proves that the failed save left no temporary file
    // behind.
    EXPECT_EQ(DataFolderEntries(), std::vector<std::string> {kPhotoLinkFileName});
}

} // namespace
} // namespace memoran
