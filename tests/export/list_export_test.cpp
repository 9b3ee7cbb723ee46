#include "export/list_export.h"

#include "calc/table_columns.h"
#include "core/grid.h"
#include "core/data_folder.h"
#include "export/workbook_writer.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/workbook_readers.h"

#include <gtest/gtest.h>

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

// A list as the list screen holds it: running number, the four fields and
// the icon number, one header row.
void FillList(Grid* list)
{
    list->Reset(int(kRows.size()) + 1, kDbColCount);
    list->SetFixedRows(1);
    list->SetFixedCols(1);
    for (int c = 0; c < kDbColCount; ++c)
        list->SetText(0, c, "見出し" + std::to_string(c));
    for (int r = 1; r <= int(kRows.size()); ++r) {
        const ListRow& row = kRows[std::size_t(r - 1)];
        list->SetText(r, kDbColRow, std::to_string(r));
        list->SetText(r, kDbColDate, row.date);
        list->SetText(r, kDbColName, row.name);
        list->SetText(r, kDbColLabel, row.label);
        list->SetText(r, kDbColElapsed, row.elapsed);
        list->SetText(r, kDbColIconNumber, "7");
    }
}

const std::vector<std::string> kHeader = {"記念日", "氏名", "区分", "経過年"};

std::vector<std::string> Expected(int listRow)
{
    const ListRow& row = kRows[std::size_t(listRow - 1)];
    return {row.date, row.name, row.label, row.elapsed};
}

struct ShownCase
{
    const char* name;
    std::vector<int> shown; // list rows left visible
};

class ShownRowsTest : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(ShownRowsTest, CopiesExactlyTheShownRowsInListOrder)
{
    Grid list;
    FillList(&list);
    list.SetAllRowsHidden(true);
    list.SetRowHidden(0, false);
    for (int row : GetParam().shown)
        list.SetRowHidden(row, false);

    const ExportTable table = ShownRowsForExport(list);

    ExportTable expected {kHeader};
    for (int row : GetParam().shown)
        expected.push_back(Expected(row));
    EXPECT_EQ(table, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownRowsTest,
    ::testing::Values(ShownCase {"ThreeShownRowsGiveFourSheetRows", {1, 3, 4}},
        ShownCase {"AllHiddenGiveTheHeaderOnly", {}}, ShownCase {"EveryRowShown", {1, 2, 3, 4, 5}},
        ShownCase {"LastRowOnly", {5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownRowsForExport, FollowsTheListOrderAfterASort)
{
    Grid list;
    FillList(&list);
    list.Sort(kDbColName, SortOrder::Descending);
    list.SetRowHidden(2, true);

    const ExportTable table = ShownRowsForExport(list);

    ASSERT_EQ(table.size(), kRows.size());
    EXPECT_EQ(table[0], kHeader);
    std::size_t next = 1;
    for (int r : list.ShownRows()) {
        if (r == 0)
            continue;
        ASSERT_LT(next, table.size());
        EXPECT_EQ(table[next][1], std::string(list.Text(r, kDbColName)));
        ++next;
    }
}

TEST(ShownRowsForExport, LeavesTheListAsItWas)
{
    Grid list;
    FillList(&list);
    list.SetRowHidden(2, true);
    const std::vector<int> before = list.ShownRows();
    ShownRowsForExport(list);
    EXPECT_EQ(list.ShownRows(), before);
    EXPECT_TRUE(list.RowHidden(2));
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
    Grid list;
    list.Reset(kListRows + 1, kDbColCount);
    list.SetFixedRows(1);
    list.SetFixedCols(1);
    for (int r = 1; r <= kListRows; ++r) {
        list.SetText(r, kDbColDate, "2026/01/01");
        list.SetText(r, kDbColName, "人" + std::to_string(r));
        list.SetText(r, kDbColLabel, "誕生日");
        list.SetText(r, kDbColElapsed, std::to_string(r % 100));
        // Every tenth row narrowed away: 72,000 shown.
        list.SetRowHidden(r, r % 10 == 0);
    }
    const ExportTable table = ShownRowsForExport(list);
    ASSERT_EQ(table.size(), 72001u);
    ASSERT_TRUE(WriteListExportIfMissing(ListExportPath(m_data)).ok());
    ASSERT_TRUE(SaveTableAsWorkbook(ListExportPath(m_data), table, kListExportSheetName).ok());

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
