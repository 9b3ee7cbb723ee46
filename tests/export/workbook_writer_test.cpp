#include "export/workbook_writer.h"

#include "export/biff8_stream.h"

#include "core/atomic_writer_testing.h"
#include "support/temp_folder.h"
#include "support/workbook_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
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

// A blood-pressure record of 2022: every day with its weekday, five empty
// columns to fill in by hand, and the day's event on some days.
ExportTable BloodPressureYear()
{
    ExportTable table {
        {"日付", "曜", "温度", "体温", "血圧 最高", "血圧 最低", "脈拍", "イベント"}};
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    const std::chrono::sys_days first = std::chrono::year(2022) / 1 / 1;
    for (int i = 0; i < 365; ++i) {
        const std::chrono::year_month_day day {first + std::chrono::days(i)};
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%02u/%02u", int(day.year()), unsigned(day.month()),
            unsigned(day.day()));
        std::string event;
        if (day.month() == std::chrono::April && day.day() == std::chrono::day(1))
            event = "四月一日 花子 七五三 7歳　女";
        else if (i % 9 == 0)
            event = "山田 太郎 誕生日 " + std::to_string(i / 9) + "歳";
        table.push_back(
            {date, kWeekdays[std::chrono::weekday(std::chrono::sys_days(day)).c_encoding()], "", "",
                "", "", "", event});
    }
    return table;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool wide = text.compare(i, 3, "　") == 0;
        if (i == text.size() || text[i] == ' ' || wide) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            i += wide ? 2 : 0;
        } else {
            word += text[i];
        }
    }
    return words;
}

struct PrintSetupCase
{
    const char* label;
    std::function<ExportTable()> table;
    // Per column its widest text in characters of "0" (a kanji counts two),
    // which the column's width holds with one character to spare each side.
    std::vector<unsigned> widestChars;
    std::size_t sheets;
};

void PrintTo(const PrintSetupCase& c, std::ostream* os)
{
    *os << c.label;
}

const PrintSetupCase kPrintSetupCases[] = {
    // "2022/04/01", "金", four headers, "四月一日 花子 七五三 7歳　女".
    {"BloodPressureRecord", BloodPressureYear, {10, 2, 4, 4, 9, 9, 4, 28}, 1},
    {"EventList",
        [] {
            return Rows({{"日付", "曜", "氏名", "イベント", "基準日", "経過年"},
                {"2026/05/10", "日", "山田 太郎", "還暦", "1966/05/10", "60"},
                {"2026/11/15", "日", "佐藤 ①", "七五三 3歳　女", "2023/11/15", "3"}});
        },
        {10, 2, 9, 14, 10, 6}, 1},
    {"ListExport",
        [] {
            return Rows({{"記念日", "氏名", "区分", "経過年"},
                // Half-width kana count one.
                {"2026/12/18", "髙橋 花子", "結婚記念日 ﾙﾋﾞｰ婚式", "40"}});
        },
        {10, 9, 19, 6}, 1},
    // A text of several lines is as wide as its longest line.
    {"Lines",
        [] {
            return Rows({{"メモ", "備考"}, {"abcdefgh\nxyz", "山田花子\nab"}});
        },
        {8, 8}, 1},
    // The header prints on the pages of the continuation sheet too.
    {"TwoSheets", [] { return Generated(70000); }, {10, 9, 6, 5}, 2},
};

class WorkbookPrintSetupTest : public TempFolderTest,
                               public ::testing::WithParamInterface<PrintSetupCase>
{
};

TEST_P(WorkbookPrintSetupTest, ColumnsFitTheTextsAndTheHeaderRowPrintsOnEveryPage)
{
    const PrintSetupCase& c = GetParam();
    const std::string path = m_root + "◆血圧記録出力.xls";
    ASSERT_TRUE(SaveTableAsWorkbook(path, c.table(), "表示出力").ok());
    std::string expected;
    std::string widths = "widths";
    for (const unsigned chars : c.widestChars)
        widths += "\t" + std::to_string((chars + 2) * 256);
    for (std::size_t s = 0; s < c.sheets; ++s)
        expected += "sheet\t表示出力" + (s == 0 ? std::string() : std::to_string(s + 1)) + "\n"
            + widths
            // Row 1, every column.
            + "\ntitles\t0\t1\t0\t256\n";
    std::string listing;
    ASSERT_EQ(test::RunProgram({"/usr/bin/python3",
                                   MEMORAKU_SOURCE_DIR "/tests/export/read_print_setup.py", path},
                  &listing),
        0);
    EXPECT_EQ(listing, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorkbookPrintSetupTest, ::testing::ValuesIn(kPrintSetupCases),
    [](const auto& info) { return std::string(info.param.label); });

using WorkbookWriterTest = TempFolderTest;

// LibreOffice prints the year's record one page wide: every page starts with
// the header row, and each day's event stands on the line of its date.
TEST_F(WorkbookWriterTest, LibreOfficePrintsTheYearOnePageWide)
{
    const ExportTable table = BloodPressureYear();
    const std::string path = m_root + "year.xls";
    ASSERT_TRUE(SaveTableAsWorkbook(path, table, "表示出力").ok());
    // Its profile and scratch files stay in the test's folder.
    std::string ignored;
    ASSERT_EQ(test::RunProgram({"/usr/bin/env", "HOME=" + m_root, "TMPDIR=" + m_root,
                                   "/usr/bin/soffice", "--headless", "--norestore",
                                   "-env:UserInstallation=file://" + m_root + "profile",
                                   "--convert-to", "pdf", "--outdir", m_root, path},
                  &ignored),
        0);
    const std::string pdf = m_root + "year.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string info;
    ASSERT_EQ(test::RunProgram({"/usr/bin/pdfinfo", pdf}, &info), 0);
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos);
    const int pages = std::stoi(info.substr(at + 6));
    EXPECT_GE(pages, 2);
    std::string dates;
    for (int page = 1; page <= pages; ++page) {
        std::string text;
        ASSERT_EQ(test::RunProgram({"/usr/bin/pdftotext", "-layout", "-f", std::to_string(page),
                                       "-l", std::to_string(page), pdf, "-"},
                      &text),
            0);
        std::istringstream lines(text);
        std::string line;
        bool header = false;
        while (std::getline(lines, line)) {
            if (!header && line.find("日付") != std::string::npos) {
                // The whole header on one line: no column went to another page.
                std::size_t from = 0;
                for (const auto& title : table[0]) {
                    from = line.find(title, from);
                    ASSERT_NE(from, std::string::npos) << "page " << page << ": " << title;
                }
                header = true;
                continue;
            }
            for (std::size_t r = 1; r < table.size(); ++r) {
                if (line.find(table[r][0]) == std::string::npos)
                    continue;
                dates += table[r][0] + "\n";
                // Word by word: the layout turns the full-width space into spaces.
                std::size_t from = 0;
                for (const std::string& word : Words(table[r][7])) {
                    from = line.find(word, from);
                    ASSERT_NE(from, std::string::npos) << "page " << page << ": " << line;
                }
            }
        }
        EXPECT_TRUE(header) << "page " << page << " has no header row";
    }
    // Every day printed, once.
    std::string expected;
    for (std::size_t r = 1; r < table.size(); ++r)
        expected += table[r][0] + "\n";
    EXPECT_EQ(dates, expected);
}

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
    if (c.lockFile != nullptr) {
        ASSERT_TRUE(WriteFileAtomic(m_root + c.lockFile, "1,user,host,18.12.2026 19:00,;").ok());
    }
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

// The shared strings as a reader walks them: where each string starts in
// the stream and in the SST or CONTINUE record holding its start, and the
// EXTSST record's strings per bucket and its buckets.
struct SharedStringIndex
{
    struct Start
    {
        std::uint32_t position;
        std::uint16_t inRecord; // from the record's header
    };
    std::vector<Start> strings;
    std::uint16_t perBucket = 0;
    std::vector<Start> buckets;
};

std::uint16_t Get16(const std::string& b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

std::uint32_t Get32(const std::string& b, std::size_t at)
{
    return std::uint32_t(Get16(b, at)) | std::uint32_t(Get16(b, at + 2)) << 16;
}

// Walks the records of a workbook stream; false if the stream is malformed.
bool ReadSharedStringIndex(const std::string& stream, SharedStringIndex* index)
{
    struct Record
    {
        std::uint16_t type;
        std::size_t start; // of the header
        std::size_t length;
    };
    std::vector<Record> records;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const Record r {Get16(stream, at), at, Get16(stream, at + 2)};
        if (r.type == 0 && r.length == 0)
            break; // the padding
        records.push_back(r);
        at += 4 + r.length;
    }
    std::size_t sst = 0;
    while (sst < records.size() && records[sst].type != 0x00FC)
        ++sst;
    if (sst == records.size())
        return false;
    // The string data: the SST's after its two counts, then each CONTINUE's.
    std::size_t rec = sst;
    std::size_t at = records[sst].start + 4 + 8;
    const std::uint32_t count = Get32(stream, records[sst].start + 8);
    const auto end = [&] { return records[rec].start + 4 + records[rec].length; };
    const auto next = [&] {
        ++rec;
        if (rec == records.size() || records[rec].type != 0x003C)
            return false;
        at = records[rec].start + 4;
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at == end() && !next())
            return false;
        index->strings.push_back({std::uint32_t(at), std::uint16_t(at - records[rec].start)});
        std::size_t units = Get16(stream, at);
        bool wide = (stream[at + 2] & 0x01) != 0;
        if ((stream[at + 2] & 0x0C) != 0)
            return false; // rich text or phonetics: never written
        at += 3;
        while (units > 0) {
            if (at == end()) {
                // The characters go on with their own flags byte.
                if (!next())
                    return false;
                wide = (stream[at] & 0x01) != 0;
                ++at;
            }
            const std::size_t size = wide ? 2 : 1;
            const std::size_t fit = std::min(units, (end() - at) / size);
            at += fit * size;
            units -= fit;
        }
    }
    if (at != end() || rec + 1 == records.size() || records[rec + 1].type != 0x00FF)
        return false;
    const Record& ext = records[rec + 1];
    index->perBucket = Get16(stream, ext.start + 4);
    for (std::size_t b = ext.start + 6; b + 8 <= ext.start + 4 + ext.length; b += 8)
        index->buckets.push_back({Get32(stream, b), Get16(stream, b + 4)});
    return true;
}

TEST(SharedStringIndex, EveryBucketPointsAtItsFirstString)
{
    struct Case
    {
        const char* label;
        ExportTable table;
        std::size_t perBucket;
    };
    ExportTable many {{"番号"}};
    for (int i = 0; i < 3000; ++i)
        many.push_back({"記念日" + std::to_string(i)});
    // Twenty texts of 6,000 bytes: buckets start inside CONTINUE records,
    // some right after a string cut at a record's end.
    ExportTable crossing {{"長文"}};
    for (int i = 0; i < 20; ++i)
        crossing.push_back({std::string(std::size_t(3000 + 7 * i), 'a' + char(i))});
    const Case cases[] = {
        {"eleven strings, two buckets", Generated(2), 8},
        {"eight strings, one bucket", Rows({{"1", "2", "3", "4", "5", "6", "7", "8"}}), 8},
        // Past 1,024 strings the buckets grow so that they stay 128 at most.
        {"3,001 strings", many, 24},
        {"strings across CONTINUE records", crossing, 8},
        {"LongTexts", LongTexts(), 8},
    };
    for (const Case& c : cases) {
        std::string stream;
        ASSERT_TRUE(ComposeWorkbookStream(c.table, "表示出力", &stream)) << c.label;
        SharedStringIndex index;
        ASSERT_TRUE(ReadSharedStringIndex(stream, &index)) << c.label;
        EXPECT_EQ(index.perBucket, c.perBucket) << c.label;
        const std::size_t buckets = (index.strings.size() + c.perBucket - 1) / c.perBucket;
        ASSERT_EQ(index.buckets.size(), buckets) << c.label;
        for (std::size_t b = 0; b < buckets; ++b) {
            const SharedStringIndex::Start& string = index.strings[b * c.perBucket];
            EXPECT_EQ(index.buckets[b].position, string.position) << c.label << ", bucket " << b;
            EXPECT_EQ(index.buckets[b].inRecord, string.inRecord) << c.label << ", bucket " << b;
        }
    }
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
