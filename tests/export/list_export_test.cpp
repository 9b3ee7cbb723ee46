#include "export/list_export.h"

#include "calc/list_rows.h"
#include "calc/table_columns.h"
#include "core/data_folder.h"
#include "export/workbook_writer.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/workbook_readers.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::RunProgram;
using test::TempFolderTest;

struct ListRow
{
    std::string date, name, label, elapsed;
};

const std::vector<ListRow> kRows = {
    {"2014/03/01", "山田太郎", "誕生日", "40"},
    {"2015/06/10", "ガス点検", "点検", "0"},
    {"2018/11/15", "ABC商事", "創立記念", "10"},
    {"2020/01/05", "山田花子", "三回忌", ""},
    {"2022/07/07", "鈴木", "結婚記念日", "5"},
};

// The occasions in date order, as a load leaves them.
OccasionTable MakeOccasions(const std::vector<ListRow>& rows)
{
    OccasionTable table;
    for (const ListRow& row : rows)
        table.Add(row.date, table.texts.Intern(row.name), table.texts.Intern(row.label),
            row.elapsed, 7, 0);
    table.SortByDate();
    return table;
}

const std::vector<std::string> kHeader = {"記念日", "氏名", "区分", "経過年"};

ExportTable Expected(const std::vector<ListRow>& rows)
{
    ExportTable table {kHeader};
    for (const ListRow& row : rows)
        table.push_back({row.date, row.name, row.label, row.elapsed});
    return table;
}

// The stream of the list's cells next to the stream of the same texts given
// as a table, which is what the export wrote before it read the pool.
void ExpectSameStream(const ListRows& list, const ExportTable& expected)
{
    std::deque<std::string> kept;
    const WorkbookCells cells = ListExportCells(list, &kept);
    std::string fromList, fromTexts;
    ASSERT_TRUE(ComposeWorkbookStream(cells, kListExportSheetName, &fromList));
    ASSERT_TRUE(ComposeWorkbookStream(expected, kListExportSheetName, &fromTexts));
    EXPECT_EQ(cells.rows, expected.size());
    EXPECT_TRUE(fromList == fromTexts) << "the streams differ";
}

YearSearch Years(int first, int last)
{
    YearSearch search;
    search.range = true;
    search.first = first;
    search.last = last;
    return search;
}

struct ShownCase
{
    const char* name;
    const char* keyword; // narrowed by, else by the years
    int firstYear; // 0: every row
    int lastYear;
    std::vector<int> shown; // of kRows
};

class ShownRowsTest : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(ShownRowsTest, WritesExactlyTheShownRowsInListOrder)
{
    const OccasionTable occasions = MakeOccasions(kRows);
    ListRows list;
    list.Reset(&occasions);
    const ShownCase& c = GetParam();
    if (c.keyword != nullptr)
        list.NarrowByKeyword(c.keyword);
    else if (c.firstYear != 0)
        list.NarrowByYear(Years(c.firstYear, c.lastYear));
    std::vector<ListRow> shown;
    for (int row : c.shown)
        shown.push_back(kRows[std::size_t(row)]);
    ExpectSameStream(list, Expected(shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownRowsTest,
    ::testing::Values(ShownCase {"TwoByKeyword", "山田", 0, 0, {0, 3}},
        ShownCase {"TwoByYears", nullptr, 2015, 2018, {1, 2}},
        ShownCase {"AllHiddenGiveTheHeaderOnly", nullptr, 2012, 2012, {}},
        ShownCase {"EveryRowShown", nullptr, 0, 0, {0, 1, 2, 3, 4}},
        ShownCase {"LastRowOnly", "鈴木", 0, 0, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

// Dates that are no calendar day, a day repeated, days a day, a month and a
// year apart; and years two thousand apart: each date text once, in the
// order of its first cell.
TEST(ListExportCells, WritesTheSameStreamAsTheTextsForDatesOfAnyKind)
{
    const std::vector<ListRow> near = {
        {"2015/13/40", "山田", "誕生日", "2"},
        {"2020/02/30", "山田", "区分", "1"},
        {"2020/02/30", "鈴木", "区分", "1"},
        {"2024/02/28", "鈴木", "区分", "0"},
        {"2024/02/29", "山田", "区分", "0"},
        {"2024/02/29", "鈴木", "区分", "0"},
        {"2024/03/29", "鈴木", "区分", "0"},
        {"2025/03/29", "鈴木", "区分", "1"},
    };
    const std::vector<ListRow> farApart = {
        {"0001/01/01", "鈴木", "", "3"},
        {"0001/01/02", "鈴木", "", "3"},
        {"2024/01/01", "山田", "区分", "0"},
        {"2024/01/02", "山田", "区分", "0"},
    };
    for (const std::vector<ListRow>& rows : {near, farApart}) {
        const OccasionTable occasions = MakeOccasions(rows);
        ListRows list;
        list.Reset(&occasions);
        ExpectSameStream(list, Expected(rows));
    }
}

// Texts that meet across columns share one string, as they did when the
// export interned the texts themselves: a name that is a date or a number,
// a label that is a title; odd dates and elapsed years kept as written; the
// empty places "再表示" adds, sorted to the top.
TEST(ListExportCells, WritesTheSameStreamAsTheTextsForTextsThatMeet)
{
    const std::vector<ListRow> rows = {
        {"2014/03/01", "2015/06/10", "区分", "40"},
        {"2015/06/10", "40", "誕生日", "-3"},
        {"2015/06/10", "記念日", "", "x"},
        {"未定", "山田", "経過年", "1"},
    };
    const OccasionTable occasions = MakeOccasions(rows);
    ListRows list;
    list.Reset(&occasions);
    ExpectSameStream(list, Expected(rows));

    list.ShowAll();
    SortDirection direction = SortDirection::None;
    list.SortByHeader(kDbColName, &direction);
    // Empty texts sort before every other text, after the numbers.
    ExportTable expected = Expected({rows[1]});
    expected.push_back({"", "", "", ""});
    for (int i : {0, 3, 2})
        expected.push_back({rows[std::size_t(i)].date, rows[std::size_t(i)].name,
            rows[std::size_t(i)].label, rows[std::size_t(i)].elapsed});
    ExpectSameStream(list, expected);
}

TEST(ListExportCells, FollowsTheListOrderAfterASort)
{
    const OccasionTable occasions = MakeOccasions(kRows);
    ListRows list;
    list.Reset(&occasions);
    SortDirection direction = SortDirection::Ascending;
    list.SortByHeader(kDbColName, &direction);
    list.NarrowByKeyword("点検");
    list.UnhideAll();
    list.NarrowByYear(Years(2014, 2020));
    // Names descending by code point: 鈴木 (2022) is narrowed away.
    ExpectSameStream(list, Expected({kRows[3], kRows[0], kRows[1], kRows[2]}));
    EXPECT_EQ(list.Size(), int(kRows.size()));
    EXPECT_EQ(list.Shown().size(), 4u);
}

class FirstWorkbookTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_data = DataFolderAt(m_root);
        std::filesystem::create_directories(m_data.cabinet);
    }

    DataFolder m_data;
};

TEST_F(FirstWorkbookTest, WritesAHeaderOnlyWorkbookWhenNoneIsThere)
{
    ASSERT_FALSE(ListExportFileExists(ListExportPath(m_data)));
    ASSERT_TRUE(WriteListExportIfMissing(ListExportPath(m_data)).ok());
    EXPECT_EQ(ListExportPath(m_data), m_data.cabinet + "◆記念日検索出力.xls");
    ASSERT_TRUE(ListExportFileExists(ListExportPath(m_data)));

    std::string listing;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", MEMORAKU_SOURCE_DIR "/tests/export/read_workbook.py",
                             ListExportPath(m_data)},
                  &listing),
        0);
    EXPECT_EQ(listing, "sheet\t記念日出力\t1\t4\n記念日\t氏名\t区分\t経過年\n");
}

// A large family's list is longer than a sheet: the shown rows go on to a
// second sheet with its own header, and the hidden ones stay out.
TEST_F(FirstWorkbookTest, ALongListGoesOnToAContinuationSheet)
{
    constexpr int kListRows = 80000;
    OccasionTable occasions;
    for (int r = 1; r <= kListRows; ++r) {
        // Every tenth row is narrowed away: 72,000 shown.
        occasions.AddGenerated(20260101, occasions.texts.Intern("人" + std::to_string(r)),
            occasions.texts.Intern(r % 10 == 0 ? "記念日" : "誕生日"), r % 100, 0);
    }
    occasions.SortByDate();
    ListRows list;
    list.Reset(&occasions);
    list.NarrowByKeyword("誕生日");
    ASSERT_EQ(list.Shown().size(), 72000u);
    ASSERT_TRUE(WriteListExportIfMissing(ListExportPath(m_data)).ok());
    ASSERT_TRUE(SaveListWorkbook(ListExportPath(m_data), list).ok());

    std::string listing;
    ASSERT_TRUE(test::ReadWithXlrd(ListExportPath(m_data), &listing));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = listing.find('\n', at);
        lines.push_back(listing.substr(at, end - at));
        at = end + 1;
    }
    // 65,535 shown rows fill the first sheet; the 65,535th shown row is list row 72,816.
    const std::string header = "記念日\t氏名\t区分\t経過年";
    ASSERT_EQ(lines.size(), 2u + 65536u + 6466u);
    EXPECT_EQ(lines[0], "sheet\t記念日出力\t65536\t4");
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[2], "2026/01/01\t人1\t誕生日\t1");
    EXPECT_EQ(lines[11], "2026/01/01\t人11\t誕生日\t11");
    EXPECT_EQ(lines[65536], "2026/01/01\t人72816\t誕生日\t16");
    EXPECT_EQ(lines[65537], "sheet\t記念日出力2\t6466\t4");
    EXPECT_EQ(lines[65538], header);
    EXPECT_EQ(lines[65539], "2026/01/01\t人72817\t誕生日\t17");
    EXPECT_EQ(lines.back(), "2026/01/01\t人79999\t誕生日\t99");
}

TEST_F(FirstWorkbookTest, LeavesAnExistingFileAlone)
{
    const std::string previous = "not a workbook, but the user's";
    ASSERT_TRUE(WriteFileAtomic(ListExportPath(m_data), previous).ok());
    ASSERT_TRUE(WriteListExportIfMissing(ListExportPath(m_data)).ok());
    EXPECT_EQ(Read(ListExportPath(m_data)), previous);
}

TEST_F(FirstWorkbookTest, ReportsAFailedWrite)
{
    FailWriteForTesting(0, ENOSPC);
    EXPECT_FALSE(WriteListExportIfMissing(ListExportPath(m_data)).ok());
    EXPECT_FALSE(ListExportFileExists(ListExportPath(m_data)));
}

} // namespace
} // namespace memoran
