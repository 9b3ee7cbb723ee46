#include "export/workbook_writer.h"

#include "core/atomic_writer_testing.h"
#include "support/temp_folder.h"
#include "support/workbook_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::TempFolderTest;

using test::ExpectedSheet;
using test::Sheet;

std::vector<ExpectedSheet> SplitIntoSheets(
    const ExportTable& table, const std::vector<std::string>& names, std::size_t perSheet)
{
    std::size_t columns = 0;
    for (const auto& row : table)
        columns = std::max(columns, row.size());
    auto padded = [columns](std::vector<std::string> row) {
        row.resize(columns);
        return row;
    };
    std::vector<ExpectedSheet> sheets;
    for (std::size_t s = 0; s < names.size(); ++s) {
        ExpectedSheet sheet {names[s], {padded(table[0])}};
        for (std::size_t r = 1 + s * perSheet; r < table.size() && r < 1 + (s + 1) * perSheet; ++r)
            sheet.rows.push_back(padded(table[r]));
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

ExportTable Rows(std::vector<std::vector<std::string>> rows)
{
    return rows;
}

ExportTable Generated(std::size_t dataRows)
{
    ExportTable table {{"日付", "氏名", "記念日", "経過"}};
    const char* const names[] = {"佐藤 花子", "鈴木 一郎", "髙橋 ①", "田中～"};
    for (std::size_t i = 0; i < dataRows; ++i)
        table.push_back({"2026/" + std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28),
            names[i % 4], "誕生日", std::to_string(i)});
    return table;
}

// Texts long enough that the shared string table goes on in CONTINUE records
// and cuts strings at a record's end.
ExportTable LongTexts()
{
    ExportTable table {{"長文", "番号"}};
    std::string kanji;
    for (int i = 0; i < 3001; ++i)
        kanji += "記念";
    for (int i = 0; i < 8; ++i)
        table.push_back({std::to_string(i) + kanji + std::to_string(i), std::to_string(i)});
    return table;
}

struct WorkbookCase
{
    const char* label;
    std::function<ExportTable()> table;
    std::string sheetName;
    std::vector<std::string> sheetNames;
};

void PrintTo(const WorkbookCase& c, std::ostream* os)
{
    *os << c.label;
}

const WorkbookCase kCases[] = {
    {"JapaneseTexts",
        [] {
            return Rows({{"日付", "氏名", "記念日", "備考"},
                {"2026/12/18", "山田　太郎", "結婚記念日", "ｶﾀｶﾅ と ＡＢＣ"},
                {"1960/05/10", "髙橋 ①", "還暦～", "🎂 \"引用\", 句読点、。"},
                {"2000/02/29", "𠮷野", "一周忌", "改行\nあり"}});
        },
        "記念日出力", {"記念日出力"}},
    {"EmptyCells",
        [] {
            return Rows({{"日付", "", "記念日"}, {"", "氏名だけ", ""}, {}, {"2026/01/01"},
                {"", "", "最後"}});
        },
        "表示出力", {"表示出力"}},
    {"HeaderOnly",
        [] {
            return Rows({{"日付", "氏名", "記念日", "経過"}});
        },
        "記念日出力", {"記念日出力"}},
    {"LongTextsAcrossRecords", LongTexts, "表示出力", {"表示出力"}},
    {"TenThousandRows", [] { return Generated(10000); }, "記念日出力", {"記念日出力"}},
    {"SeventyThousandRowsOnTwoSheets", [] { return Generated(70000); }, "記念日出力",
        {"記念日出力", "記念日出力2"}},
};

class WorkbookReadBackTest : public TempFolderTest,
                             public ::testing::WithParamInterface<WorkbookCase>
{
};

TEST_P(WorkbookReadBackTest, BothReadersFindEveryText)
{
    const WorkbookCase& c = GetParam();
    const ExportTable table = c.table();
    const std::string path = m_root + "◆記念日検索出力.xls";
    ASSERT_TRUE(SaveTableAsWorkbook(path, table, c.sheetName).ok());
    // The header repeats on every sheet, so each holds one row fewer of data.
    const auto expected = SplitIntoSheets(table, c.sheetNames, 65535);

    std::string listing;
    ASSERT_TRUE(test::ReadWithXlrd(path, &listing));
    EXPECT_EQ(listing, test::XlrdListing(expected));

    std::vector<Sheet> converted;
    ASSERT_TRUE(test::ReadWithSsconvert(path, m_root, &converted));
    ASSERT_EQ(converted.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s)
        EXPECT_EQ(converted[s], expected[s].rows) << "sheet " << s;
}

INSTANTIATE_TEST_SUITE_P(Tables, WorkbookReadBackTest, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.label); });

using WorkbookWriterTest = TempFolderTest;

TEST_F(WorkbookWriterTest, FailedWriteLeavesTheOldWorkbookWhole)
{
    const std::string path = m_root + "◆血圧記録出力.xls";
    ASSERT_TRUE(SaveTableAsWorkbook(path, Generated(3), "表示出力").ok());
    const std::string old = Read(path);

    FailWriteForTesting(5000, ENOSPC);
    const IoResult result = SaveTableAsWorkbook(path, Generated(500), "表示出力");
    EXPECT_EQ(result.code, 61);
    EXPECT_FALSE(result.description.empty());
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(EntryCount(m_root), 1u);
}

struct InUseCase
{
    const char* name;
    const char* lockFile; // beside the workbook; null: none
    bool readOnly;
    bool replaced;
};

class WorkbookInUseTest : public TempFolderTest, public ::testing::WithParamInterface<InUseCase>
{
};

// LibreOffice marks a file it holds open with ".~lock.<name>#"; a read-only
// workbook has no write bit (as root too, CI's user). Either is left as it is.
TEST_P(WorkbookInUseTest, IsReplacedOnlyWhenFree)
{
    const InUseCase& c = GetParam();
    const std::string path = m_root + "◆記念日検索出力.xls";
    ASSERT_TRUE(WriteFileAtomic(path, "the previous workbook").ok());
    if (c.lockFile != nullptr)
        ASSERT_TRUE(WriteFileAtomic(m_root + c.lockFile, "1,user,host,18.12.2026 19:00,;").ok());
    if (c.readOnly)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const IoResult result = SaveTableAsWorkbook(path, Generated(3), "記念日出力");
    EXPECT_EQ(result.ok(), c.replaced) << result.description;
    if (c.replaced) {
        EXPECT_NE(Read(path), "the previous workbook");
    } else {
        EXPECT_EQ(result.code, 70);
        EXPECT_EQ(Read(path), "the previous workbook");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WorkbookInUseTest,
    ::testing::Values(InUseCase {"free", nullptr, false, true},
        InUseCase {"open_in_libreoffice", ".~lock.◆記念日検索出力.xls#", false, false},
        InUseCase {"another_files_lock", ".~lock.◆イベント出力.xls#", false, true},
        InUseCase {"read_only", nullptr, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookWriterTest, MissingFolderIsReported)
{
    const IoResult result
        = SaveTableAsWorkbook(m_root + "無い/◆イベント出力.xls", Generated(3), "表示出力");
    EXPECT_EQ(result.code, 76);
}

TEST_F(WorkbookWriterTest, RefusesWhatASheetCannotHold)
{
    std::string bytes;
    EXPECT_FALSE(ComposeWorkbook({std::vector<std::string>(257, "x")}, "表示出力", &bytes).ok());
    EXPECT_FALSE(ComposeWorkbook({{std::string(65536, 'x')}}, "表示出力", &bytes).ok());
    EXPECT_FALSE(ComposeWorkbook({{"x"}}, std::string(32, 'x'), &bytes).ok());
    EXPECT_TRUE(
        ComposeWorkbook({std::vector<std::string>(256, "x")}, std::string(31, 'x'), &bytes).ok());
}

TEST(Utf16Le, EncodesAndReplacesMalformedBytes)
{
    struct Case
    {
        std::string utf8;
        std::vector<unsigned> units;
    };
    const Case cases[] = {
        {"A", {0x41}},
        {"日", {0x65E5}},
        {"𠮷", {0xD842, 0xDFB7}},
        {"\xE6\x97", {0xFFFD, 0xFFFD}}, // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}}, // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
        {"a\xFFz", {0x61, 0xFFFD, 0x7A}},
    };
    for (const auto& c : cases) {
        std::string bytes;
        AppendUtf16Le(c.utf8, &bytes);
        std::vector<unsigned> units;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(
                unsigned(std::uint8_t(bytes[i])) | unsigned(std::uint8_t(bytes[i + 1])) << 8);
        EXPECT_EQ(units, c.units) << c.utf8;
    }
}

} // namespace
} // namespace memoran
