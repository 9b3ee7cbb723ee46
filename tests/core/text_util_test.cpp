/*
 * Checks text conversions, path helpers, folder creation, file copying and value swapping. The
 * text and path functions run over tables of inputs with expected results. The folder and copy
 * tests use real files under the temporary folder m_root, set up with WriteFileAtomic and read
 * back afterwards. The copy tests also inject a write failure, to show that a destination is
 * replaced as a whole or left as it was.
 */
#include "core/text_util.h"

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <sys/stat.h>

namespace memoran {
namespace {

struct TextCase
{
    std::string input;
    std::string expected;
};

// Names a failing case by its input; without this overload GoogleTest would dump the bytes of the
// struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class NormalizeInputTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(NormalizeInputTest, UpperCaseThenHalfWidth)
{
    EXPECT_EQ(NormalizeInput(GetParam().input), GetParam().expected);
}

// Half-width voiced marks are characters of their own, so パ becomes ﾊ and ﾟ. Characters that are
// already half-width pass through unchanged, so normalizing twice does no harm to ｶﾞｽ.
INSTANTIATE_TEST_SUITE_P(Texts, NormalizeInputTest,
    ::testing::Values(TextCase {"ガス", "ｶﾞｽ"}, TextCase {"２０１５－２０２２", "2015-2022"},
        TextCase {"２０２０／４／１", "2020/4/1"}, TextCase {"abc", "ABC"},
        TextCase {"ａｂｃ", "ABC"}, TextCase {"ＡＢＣ", "ABC"}, TextCase {"ｱ", "ｱ"},
        TextCase {"ｶﾞｽ", "ｶﾞｽ"}, TextCase {"ひらがな漢字", "ひらがな漢字"},
        TextCase {"a　b", "A B"}, TextCase {"パーティー", "ﾊﾟｰﾃｨｰ"},
        TextCase {"ヴァイオリン", "ｳﾞｧｲｵﾘﾝ"}, TextCase {"「テスト」。、・", "｢ﾃｽﾄ｣｡､･"},
        TextCase {"゛゜", "ﾞﾟ"}, TextCase {"誕生日　ｔａｒｏ", "誕生日 TARO"},
        TextCase {"straße", "STRASSE"},
        // Outside the filter: forms code page 932 holds only full-width.
        TextCase {"→■─○①", "→■─○①"}, TextCase {"", ""}, TextCase {"2015/4/1", "2015/4/1"}));

TEST(NormalizeInputLocaleTest, UpperCaseIgnoresTheDefaultLocale)
{
    // Turkish casing maps "i" to İ, which would make the same input normalize differently from one
    // machine to another. The saved default is restored before the checks, since later tests in
    // this process share it.
    icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::string turkish = NormalizeInput("iガ");
    std::string ascii = NormalizeInput("i");
    icu::Locale::setDefault(saved, status);
    EXPECT_EQ(turkish, "Iｶﾞ");
    EXPECT_EQ(ascii, "I");
}

class TrimFixedFieldTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TrimFixedFieldTest, CutsAtNulAndTrimsPlainSpaces)
{
    EXPECT_EQ(TrimFixedField(GetParam().input), GetParam().expected);
}

using namespace std::string_literals;

// Whatever follows the first NUL is dropped, even when only spaces precede it: "  \0ABC" gives an
// empty string. Only ASCII spaces at the ends are trimmed, so the space inside 山田 太郎 is kept.
INSTANTIATE_TEST_SUITE_P(Fields, TrimFixedFieldTest,
    ::testing::Values(TextCase {"ABC\0DEF   "s, "ABC"}, TextCase {"　ABC　", "　ABC　"},
        TextCase {"  山田 太郎  ", "山田 太郎"}, TextCase {"  \0ABC"s, ""},
        TextCase {"\0\0\0"s, ""}, TextCase {"      ", ""}, TextCase {"", ""},
        TextCase {"\tA\t", "\tA\t"}, TextCase {" A\0 B"s, "A"}));

struct EnsureCase
{
    std::string path;
    std::string expected;
};

class EnsureTrailingBackslashTest : public ::testing::TestWithParam<EnsureCase>
{
};

// The function works on the caller's string, so a local copy is passed and both the copy and the
// returned value are compared.
TEST_P(EnsureTrailingBackslashTest, ChangesTheArgumentAndReturnsIt)
{
    std::string path = GetParam().path;
    std::string returned = EnsureTrailingBackslash(path);
    EXPECT_EQ(returned, GetParam().expected);
    EXPECT_EQ(path, GetParam().expected);
}

// Despite the name, the separator added is '/'. It is not doubled when already there, and an empty
// path becomes "/", the root folder, so a caller must tell an unset path apart beforehand.
INSTANTIATE_TEST_SUITE_P(Paths, EnsureTrailingBackslashTest,
    ::testing::Values(EnsureCase {"/photos", "/photos/"}, EnsureCase {"/photos/", "/photos/"},
        EnsureCase {"顔写真書庫", "顔写真書庫/"}, EnsureCase {"", "/"}));

struct SplitCase
{
    std::string fullPath;
    std::string folder;
    std::string fileName;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase>
{
};

// The separator stays with the folder, so folder + fileName gives the input back: "/photos/a.jpg"
// splits into "/photos/" and "a.jpg". Without a separator the folder is empty; with one at the end
// the file name is.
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

// The last level is created although the path does not end in a separator.
TEST_F(MakeFolderPathTest, CreatesEveryMissingLevel)
{
    MakeFolderPath(m_root + "a/b/c");
    EXPECT_TRUE(IsFolder(m_root + "a/b/c"));
}

TEST_F(MakeFolderPathTest, CreatesJustTheLastLevelAndRepeatsQuietly)
{
    ASSERT_EQ(::mkdir((m_root + "DataCabinet").c_str(), 0755), 0);
    MakeFolderPath(m_root + "DataCabinet/顔写真書庫/");
    EXPECT_TRUE(IsFolder(m_root + "DataCabinet/顔写真書庫"));
    // One entry shows that the closing separator and the UTF-8 name led to a single folder, with
    // no stray one beside it.
    EXPECT_EQ(EntryCount(m_root + "DataCabinet"), 1u);
    MakeFolderPath(m_root + "DataCabinet/顔写真書庫/");
    EXPECT_TRUE(IsFolder(m_root + "DataCabinet/顔写真書庫"));
}

// The obstacle raises no error here, so the outcome shows only in a later IsFolder check. The file
// in the way keeps its bytes.
TEST_F(MakeFolderPathTest, AFileInTheWayIsIgnored)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "file", "x").ok());
    MakeFolderPath(m_root + "file/sub");
    EXPECT_FALSE(IsFolder(m_root + "file/sub"));
    EXPECT_EQ(Read(m_root + "file"), "x");
}

using CopyFileOverTest = TempFolderTest;

TEST_F(CopyFileOverTest, ReplacesAnExistingDestination)
{
    // The explicit length carries the copy past the embedded NUL. It counts the literal's 13 bytes
    // and its terminating NUL, so the comparison below would notice a copy that stops at a zero
    // byte.
    const std::string photo("\xFF\xD8\xFF\xE0\0JFIF new", 14);
    ASSERT_TRUE(WriteFileAtomic(m_root + "new.jpg", photo).ok());
    ASSERT_TRUE(WriteFileAtomic(m_root + "太郎.jpg", "old photo").ok());
    EXPECT_TRUE(CopyFileOver(m_root + "new.jpg", m_root + "太郎.jpg").ok());
    EXPECT_EQ(Read(m_root + "太郎.jpg"), photo);
    EXPECT_EQ(Read(m_root + "new.jpg"), photo);
}

TEST_F(CopyFileOverTest, FailuresKeepTheOldDestination)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "new.jpg", "new photo bytes").ok());
    ASSERT_TRUE(WriteFileAtomic(m_root + "old.jpg", "old photo").ok());

    // A source that cannot be found must be reported before the destination is touched.
    EXPECT_EQ(CopyFileOver(m_root + "missing.jpg", m_root + "old.jpg").code, 53);
    EXPECT_EQ(Read(m_root + "old.jpg"), "old photo");

    // Armed only after both files are written, so that the ENOSPC failure meets the copy and not
    // the setup.
    FailWriteForTesting(4, ENOSPC);
    EXPECT_FALSE(CopyFileOver(m_root + "new.jpg", m_root + "old.jpg").ok());
    EXPECT_EQ(Read(m_root + "old.jpg"), "old photo");
    // Just new.jpg and old.jpg remain: neither failed copy left a temporary file behind.
    EXPECT_EQ(EntryCount(m_root), 2u);
}

TEST_F(CopyFileOverTest, CreatesAMissingDestination)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "a.gif", "GIF89a").ok());
    EXPECT_TRUE(CopyFileOver(m_root + "a.gif", m_root + "b.gif").ok());
    EXPECT_EQ(Read(m_root + "b.gif"), "GIF89a");
}

TEST(SwapValuesTest, ExchangesInPlace)
{
    std::string a = "2015/04/01", b = "2020/02/29";
    SwapValues(a, b);
    EXPECT_EQ(a, "2020/02/29");
    EXPECT_EQ(b, "2015/04/01");
    // Repeated with int, as the same call has to serve more than one type.
    int x = 3, y = 7;
    SwapValues(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
}

} // namespace
} // namespace memoran
