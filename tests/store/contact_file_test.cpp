/*
 * Takes contact cards from raw bytes to the rows of an import preview and checks which rows may be
 * registered. ReadContactFile or ParseContactText fills a ContactFile, BuildImportLines sets its
 * cards against a master table, and RecheckImportLine judges one line again after an edit. Fixture
 * files stand for exports of several kinds, strings built in place cover Shift_JIS, and a
 * temporary folder holds huge, random, oversized or absent input.
 */
#include "store/contact_file.h"
#include "store/contact_file_testing.h"

#include "calc/table_columns.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// A master with one birthday already registered.
struct MasterWithTaro
{
    // The table is set up before its cells are filled. Name and date are those of a row expected
    // from broken_in_the_middle.vcf, which is how that row comes to be reported as registered.
    MasterWithTaro()
    {
        SetUpMasterTable(&table);
        table.SetText(1, kMasterColCategory, "誕生日");
        table.SetText(1, kMasterColName, "山田 太郎");
        table.SetText(1, kMasterColDate, "1950/05/05");
        table.SetText(1, kMasterColFrequency, "自動計算");
    }
    // Lets MasterWithTaro() be passed where a Grid is expected. The reference points into the
    // object, so with a temporary it holds only until the end of the full expression.
    operator const Grid&() const { return table; }
    Grid table;
};

// The part of an ImportLine that the tables below compare. importable is not in it; tests that
// care about it look at the line itself.
struct Row
{
    bool checked;
    std::string category;
    std::string name;
    std::string date;
    std::string reason;

    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by its argument's type and prints rows as text in a failure, not as raw
// bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << (row.checked ? "[x] " : "[ ] ") << row.category << " | " << row.name << " | "
         << row.date << " | " << row.reason;
}

std::vector<Row> Rows(const std::vector<ImportLine>& lines)
{
    std::vector<Row> rows;
    for (const ImportLine& line : lines)
        rows.push_back({line.checked, line.category, line.name, line.date, line.reason});
    return rows;
}

// cards counts what was read, not the rows: one card can give a birthday and a wedding, or
// nothing. The first fixture has 2 cards and 3 rows.
struct FixtureCase
{
    const char* file;
    int cards;
    int unreadable;
    std::vector<Row> rows;
};

// Must stay above kFixtures, which copies it: objects in one file are initialised in the order
// they stand.
const std::string kTooLong = kImportNameTooLong;

// A usable date is shown as yyyy/mm/dd even if the row is refused for its name. A date that is
// itself refused keeps another form, such as 1899-12-31 or --0315, so the user sees what was
// wrong. For a card given twice, the first row stays ticked and the second is the repeated one.
const FixtureCase kFixtures[] = {
    {"phone_21_quoted_printable.vcf", 2, 0,
        {
            {true, "誕生日", "山田 花子", "1980/03/15", ""},
            // Android's anniversary event; its "other" event is no registration.
            {true, "結婚", "山田 花子", "2005/11/03", ""},
            {false, "誕生日", "佐藤 健太郎右衛門之助様", "1992/08/20", kTooLong},
        }},
    {"phone_30_apple.vcf", 3, 0,
        {
            {true, "誕生日", "鈴木 一郎", "1975/01/01", ""},
            {true, "結婚", "鈴木 一郎", "2001/06/10", ""},
            // N folded over two lines; the year only a stand-in.
            {false, "誕生日", "高橋 美咲", "1604-05-05", kImportNoYear},
            {true, "誕生日", "伊藤 健", "1988/12/24", ""},
        }},
    {"contacts_40.vcf", 2, 0,
        {
            {false, "誕生日", "田中 次郎", "--0315", kImportNoYear},
            {true, "結婚", "田中 次郎", "1999/05/05", ""},
            {true, "誕生日", "渡辺 和子", "1945/10/15", ""},
        }},
    {"evolution_30.vcf", 3, 0,
        {
            {true, "結婚", "小林 誠", "2000/02/29", ""},
            {false, "誕生日", "小林 誠", "1899-12-31", kImportYearOutOfRange},
            {false, "誕生日", "𠮷田 三郎", "1960/01/20", std::string(kImportUnstorable) + "𠮷"},
            {false, "結婚", "加藤 正", "1970-13-01", kImportUnreadableDate},
        }},
    // A card without its end, a card without dates, one already registered
    // and one given twice in the file.
    {"broken_in_the_middle.vcf", 4, 1,
        {
            {true, "誕生日", "山本 大輔", "1970/07/07", ""},
            {false, "誕生日", "山田 太郎", "1950/05/05", kImportRegistered},
            {false, "誕生日", "山本 大輔", "1970/07/07", kImportRepeated},
        }},
};

class ContactFixtureTest : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(ContactFixtureTest, GivesItsPreviewRows)
{
    const FixtureCase& c = GetParam();
    ContactFile file;
    ASSERT_TRUE(ReadContactFile(
        std::string(MEMORAKU_SOURCE_DIR "/tests/fixtures/contacts/") + c.file, &file)
                    .ok());
    EXPECT_FALSE(file.tooLarge);
    EXPECT_EQ(int(file.cards.size()), c.cards);
    EXPECT_EQ(file.unreadableCards, c.unreadable);
    // Whole lists are compared, so the order of the rows counts as well.
    EXPECT_EQ(Rows(BuildImportLines(file.cards, MasterWithTaro(), MasterNameRules())), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ContactFixtureTest, ::testing::ValuesIn(kFixtures),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a test name, so the extension
        // is cut off and any other character replaced: phone_30_apple.vcf becomes phone_30_apple.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char may hold.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(ContactFile, ShiftJisCardOfAJapanesePhone)
{
    // Feature phones write vCard 2.1 in Shift_JIS, often without saying so.
    const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:"
        + EncodeCp932("井上;真由美") + "\r\nBDAY:19830303\r\nEND:VCARD\r\n";
    ContactFile file;
    ASSERT_TRUE(ParseContactText(card, &file).ok());
    ASSERT_EQ(file.cards.size(), 1u);
    // N parts family and given name with a semicolon; the two are joined by one space.
    EXPECT_EQ(file.cards[0].name, "井上 真由美");
    EXPECT_EQ(Rows(BuildImportLines(file.cards, MasterWithTaro(), MasterNameRules())),
        (std::vector<Row> {{true, "誕生日", "井上 真由美", "1983/03/03", ""}}));
}

TEST(ContactFile, QuotedPrintableShiftJisAndUndecodableBytes)
{
    // 井上 in Shift_JIS as quoted-printable: decoded, then read as code page
    // 932; bytes that are no character at all become U+FFFD, never invalid text.
    const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                             "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=88=E4=8F=E3;=FF=FE\r\n"
                             "BDAY:19830303\r\nEND:VCARD\r\n";
    ContactFile file;
    ASSERT_TRUE(ParseContactText(card, &file).ok());
    ASSERT_EQ(file.cards.size(), 1u);
    // 88 E4 and 8F E3 are the two characters of 井上; FF and FE each become a U+FFFD of their own.
    EXPECT_EQ(file.cards[0].name, "井上 \uFFFD\uFFFD");
    const std::vector<ImportLine> lines
        = BuildImportLines(file.cards, MasterWithTaro(), MasterNameRules());
    // The damaged name still gets its row, so the user can see it, but U+FFFD has no code in code
    // page 932 and the row cannot be imported.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].importable);
}

TEST(ContactFile, EditedNameIsCheckedAgain)
{
    ContactFile file;
    ASSERT_TRUE(ReadContactFile(
        MEMORAKU_SOURCE_DIR "/tests/fixtures/contacts/phone_21_quoted_printable.vcf", &file)
                    .ok());
    const MasterWithTaro master;
    std::vector<ImportLine> lines = BuildImportLines(file.cards, master, MasterNameRules());
    ASSERT_EQ(lines.size(), 3u);
    // This row was refused for its long name alone; with a shorter one the recheck ticks it and
    // clears the reason.
    lines[2].name = "佐藤 健太郎";
    RecheckImportLine(&lines, 2, master, MasterNameRules());
    EXPECT_TRUE(lines[2].checked);
    EXPECT_EQ(lines[2].reason, "");
    // Made equal to a registration: unchecked and said so, but it may be ticked.
    lines[0].name = "山田 太郎";
    lines[0].date = "1950/05/05";
    RecheckImportLine(&lines, 0, master, MasterNameRules());
    EXPECT_EQ(lines[0].reason, kImportRegistered);
    EXPECT_TRUE(lines[0].importable);
    lines[1].name = "𠮷";
    RecheckImportLine(&lines, 1, master, MasterNameRules());
    EXPECT_FALSE(lines[1].checked);
    EXPECT_FALSE(lines[1].importable);
    EXPECT_EQ(CheckedImportLines(lines).size(), 2u);
}

class HostileContactFileTest : public memoran::test::TempFolderTest
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_root + name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // complete and closed before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(HostileContactFileTest, TenMegabyteLineIsOneUnreadableCard)
{
    const std::string good
        = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:良い 人\r\nBDAY:1990-01-02\r\nEND:VCARD\r\n";
    const std::string huge = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:大きい 人\r\nNOTE:"
        + std::string(10 * 1024 * 1024, 'x') + "\r\nBDAY:1990-01-03\r\nEND:VCARD\r\n";
    ContactFile file;
    // The good card after the huge one shows that reading picks up again. Both good cards are
    // identical and both count, since repeats are judged only when the lines are built.
    ASSERT_TRUE(ReadContactFile(Write("huge.vcf", good + huge + good), &file).ok());
    EXPECT_EQ(file.cards.size(), 2u);
    EXPECT_EQ(file.unreadableCards, 1);
}

TEST_F(HostileContactFileTest, BinaryBytesGiveNoCard)
{
    std::string bytes;
    // A xorshift generator with a fixed start gives the same mebibyte on every run. The start must
    // not be zero, or every value would be zero.
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 1 << 20; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.push_back(char(x));
    }
    ContactFile file;
    // A file without any card is still read successfully; it is just empty.
    ASSERT_TRUE(ReadContactFile(Write("binary.vcf", bytes), &file).ok());
    EXPECT_TRUE(file.cards.empty());
    EXPECT_TRUE(BuildImportLines(file.cards, MasterWithTaro(), MasterNameRules()).empty());
}

TEST_F(HostileContactFileTest, HundredThousandCardsGiveABoundedPreview)
{
    std::string bytes;
    // Names differ by their number and the years run from 1910 to 1999, so no card is a repeat and
    // only the limit shortens the list.
    for (int i = 0; i < 100000; ++i) {
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:人" + std::to_string(i) + "\r\nBDAY:19"
            + std::to_string(10 + i % 90) + "-01-01\r\nEND:VCARD\r\n";
    }
    ContactFile file;
    ASSERT_TRUE(ReadContactFile(Write("many.vcf", bytes), &file).ok());
    EXPECT_EQ(file.cards.size(), 100000u);
    const std::vector<ImportLine> lines
        = BuildImportLines(file.cards, MasterWithTaro(), MasterNameRules());
    EXPECT_EQ(lines.size(), kImportLineLimit);
    // The preview keeps the first cards in file order, one line each, so the last name carries the
    // limit minus one.
    EXPECT_EQ(lines.back().name, "人" + std::to_string(kImportLineLimit - 1));
}

TEST_F(HostileContactFileTest, FileBeyondTheLimitIsNotRead)
{
    const std::string path = m_root + "sparse.vcf";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Extending the file this way gives it a size one byte past the limit without writing that
    // much data.
    ASSERT_EQ(::ftruncate(fd, off_t(kContactFileByteLimit + 1)), 0);
    ::close(fd);
    ContactFile file;
    // Too large is reported through the flag, with an ok result; a file that does not exist is a
    // failed result instead.
    ASSERT_TRUE(ReadContactFile(path, &file).ok());
    EXPECT_TRUE(file.tooLarge);
    EXPECT_TRUE(file.cards.empty());
}

TEST_F(HostileContactFileTest, MissingFileIsAFailure)
{
    ContactFile file;
    EXPECT_EQ(ReadContactFile(m_root + "missing.vcf", &file).code, 53);
}

// The parser's library is opened at the first file; one that cannot be
// loaded is a failure naming it, not a crash, and a later file with the
// library present is read as ever.
TEST_F(HostileContactFileTest, ParserLibraryThatCannotBeLoadedIsAFailure)
{
    const std::string path = Write(
        "one.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:良い 人\r\nBDAY:1990-01-02\r\nEND:VCARD\r\n");
    ContactFile file;
    UseVCardLibraryForTesting("libmemoran-missing-vcard.so.0");
    const IoResult failed = ReadContactFile(path, &file);
    // Put back before the first assertion, so that an ASSERT leaving the test early cannot pass
    // the missing library on to later tests.
    UseVCardLibraryForTesting("");
    EXPECT_EQ(failed.code, 48);
    EXPECT_NE(failed.description.find("libmemoran-missing-vcard.so.0"), std::string::npos);
    EXPECT_TRUE(file.cards.empty());
    ASSERT_TRUE(ReadContactFile(path, &file).ok());
    ASSERT_EQ(file.cards.size(), 1u);
    EXPECT_EQ(file.cards[0].name, "良い 人");
}

} // namespace
