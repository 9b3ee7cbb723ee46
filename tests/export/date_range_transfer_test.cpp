/*
 * Takes two dates as a person types them, turns the database entries of that span into one of two
 * tables, and follows the table into the grid and into a saved workbook. The early tests feed
 * ReadTypedRange and the two Build functions with entries made in memory. The later ones write a
 * database file first, read it back through ReadTransferEntries and hand the result to the same
 * builders. The expected headers and the helpers for dates, entries and rows are shared by both
 * halves, so a changed column shows in the table tests and in the read-back alike.
 */
#include "export/date_range_transfer.h"

#include "core/grid.h"
#include "core/data_folder.h"
#include "export/workbook_writer.h"
#include "store/anniversary_db.h"
#include "support/db_file.h"
#include "support/temp_program_folder.h"
#include "support/workbook_readers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::DbFileEntry;
using test::TempProgramFolderTest;

// Nothing here checks that the day exists, so a case must name a real one.
Ymd D(int y, unsigned m, unsigned d)
{
    return Ymd {std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Both ends belong to the range, so the same day twice is a range of one day. The ends are kept in
// the order given; swapping is tested through ReadTypedRange.
TransferRange Range(Ymd start, Ymd end)
{
    return {start, end};
}

// The date stays the text it was given, so that tests can pass unpadded or impossible dates. The
// blood-pressure tests leave the elapsed years at their default, since no column of that table
// shows them.
AnniversaryEntry Entry(
    std::string date, std::string name, std::string label, std::string elapsed = "10")
{
    AnniversaryEntry entry;
    entry.date = std::move(date);
    entry.name = std::move(name);
    entry.label = std::move(label);
    entry.elapsedYears = std::move(elapsed);
    return entry;
}

// The order of these texts is the order of the cells in DayRow; a column added here needs a cell
// there.
const std::vector<std::string> kBloodPressureHeader
    = {"日付", "曜", "温度", "体温", "血圧 最高", "血圧 最低", "脈拍", "イベント"};
const std::vector<std::string> kEventListHeader
    = {"日付", "曜", "氏名", "イベント", "基準日", "経過年"};

// A blood-pressure row: the day, its weekday, five empty cells, the event.
std::vector<std::string> DayRow(const char* date, const char* weekday, std::string event = "")
{
    return {date, weekday, "", "", "", "", "", std::move(event)};
}

struct DefaultCase
{
    Ymd today;
    int year;
};

class DefaultRangeTest : public ::testing::TestWithParam<DefaultCase>
{
};

// Only the month decides: 2020/11/30 still gets 2020/01/01 to 2020/12/31, while 2020/12/01 already
// gets the whole of 2021.
TEST_P(DefaultRangeTest, CoversTheWholeYearAndDecemberProposesTheNext)
{
    const TransferRange range = DefaultTransferRange(GetParam().today);
    EXPECT_EQ(range.start, D(GetParam().year, 1, 1));
    EXPECT_EQ(range.end, D(GetParam().year, 12, 31));
}

INSTANTIATE_TEST_SUITE_P(Days, DefaultRangeTest,
    ::testing::Values(DefaultCase {D(2020, 12, 15), 2021}, DefaultCase {D(2020, 11, 30), 2020},
        DefaultCase {D(2020, 12, 1), 2021}, DefaultCase {D(2020, 12, 31), 2021},
        DefaultCase {D(2021, 1, 1), 2021}));

// The last two dates count only where the fault is None, so the faulty cases leave them empty.
struct TypedCase
{
    const char* label;
    const char* start;
    const char* end;
    TypedRange::Fault fault;
    Ymd first;
    Ymd last;
};

class TypedRangeTest : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedRangeTest, NormalisesChecksAndSwaps)
{
    const TypedCase& c = GetParam();
    const TypedRange typed = ReadTypedRange(c.start, c.end);
    EXPECT_EQ(typed.fault, c.fault);
    // The dates of a refused range are not compared; a caller has to look at the fault before it
    // uses them.
    if (c.fault == TypedRange::Fault::None) {
        EXPECT_EQ(typed.range.start, c.first);
        EXPECT_EQ(typed.range.end, c.last);
    }
}

constexpr auto kNone = TypedRange::Fault::None;
constexpr auto kStart = TypedRange::Fault::Start;
constexpr auto kEnd = TypedRange::Fault::End;

// 2021/02/29 has the right form but is no day of that year, so form alone is not enough to pass.
// With both texts empty the fault is Start, which fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(Texts, TypedRangeTest,
    ::testing::Values(
        TypedCase {"Swapped", "2021/3/5", "2021/03/01", kNone, D(2021, 3, 1), D(2021, 3, 5)},
        TypedCase {
            "FullWidth", "２０２１／０３／０１", "2021/3/5", kNone, D(2021, 3, 1), D(2021, 3, 5)},
        TypedCase {"OneDay", " 2024/02/29 ", "2024/2/29", kNone, D(2024, 2, 29), D(2024, 2, 29)},
        TypedCase {"NoSuchDay", "2021/02/29", "2021/03/01", kStart, {}, {}},
        TypedCase {"BadEnd", "2021/03/01", "3月5日", kEnd, {}, {}},
        TypedCase {"StartIsCheckedFirst", "", "", kStart, {}, {}},
        TypedCase {"MonthThirteen", "2021/01/01", "2021/13/01", kEnd, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The five days from 1 to 5 March give five rows under the header, with or without an event. The
// entry of "2021/3/5" lands on the padded row 2021/03/05, so entries are matched by day and not by
// text. The neighbours on 02/28 and 03/06 and the impossible 03/32 leave no trace.
TEST(BloodPressureTable, OneRowADayOfTheSwappedRange)
{
    const TypedRange typed = ReadTypedRange("2021/3/5", "2021/03/01");
    ASSERT_EQ(typed.fault, kNone);
    const ExportTable table = BuildBloodPressureTable(
        {Entry("2021/03/03", "山田太郎", "誕生日"), Entry("2021/3/5", "ガス点検", "点検"),
            Entry("2021/03/06", "翌日", "範囲外"), Entry("2021/02/28", "前日", "範囲外"),
            Entry("2021/03/32", "壊れた日付", "誕生日")},
        typed.range);
    const ExportTable expected = {kBloodPressureHeader, DayRow("2021/03/01", "月"),
        DayRow("2021/03/02", "火"), DayRow("2021/03/03", "水", "山田太郎 誕生日"),
        DayRow("2021/03/04", "木"), DayRow("2021/03/05", "金", "ガス点検 点検")};
    EXPECT_EQ(table, expected);
}

// A day has a single event cell, so the second entry replaces the first and is not appended to it.
// The order of the entries therefore decides what is shown.
TEST(BloodPressureTable, TwoEventsOnADayShowTheLaterInFileOrder)
{
    const ExportTable table = BuildBloodPressureTable(
        {Entry("2020/05/10", "先の人", "誕生日"), Entry("2020/05/10", "後の人", "還暦")},
        Range(D(2020, 5, 10), D(2020, 5, 10)));
    const ExportTable expected = {kBloodPressureHeader, DayRow("2020/05/10", "日", "後の人 還暦")};
    EXPECT_EQ(table, expected);
}

TEST(BloodPressureTable, ARangeWithoutEventsListsEveryDay)
{
    // Across a leap day and a year's end.
    const ExportTable leap = BuildBloodPressureTable({}, Range(D(2024, 2, 28), D(2024, 3, 1)));
    EXPECT_EQ(leap,
        (ExportTable {kBloodPressureHeader, DayRow("2024/02/28", "水"), DayRow("2024/02/29", "木"),
            DayRow("2024/03/01", "金")}));
    const ExportTable year = BuildBloodPressureTable(
        {Entry("2019/06/01", "よそ", "誕生日")}, Range(D(2020, 12, 30), D(2021, 1, 2)));
    // Four days and the header make five rows. Row 1 is 30 December, so rows 2 and 3 are the two
    // sides of the year's end.
    ASSERT_EQ(year.size(), 5u);
    EXPECT_EQ(year[2], DayRow("2020/12/31", "木"));
    EXPECT_EQ(year[3], DayRow("2021/01/01", "金"));
    EXPECT_EQ(BuildBloodPressureTable({}, Range(D(2021, 1, 1), D(2021, 12, 31))).size(), 366u);
}

// Rows are sorted by date, and entries of one day keep their incoming order, as the two of
// 2020/05/10 show. The base date is the date less the elapsed years: "60" takes 2020/05/10 to
// 1960/05/10, and "3年" counts as 3. An empty text or "abc" takes nothing off, yet is still shown
// as it stands. One year before 2024/02/29 there is no such day, so the base date becomes
// 2023/02/28; four years before, it is 2020/02/29 again.
TEST(EventListTable, SortedRowsWithBaseDates)
{
    const ExportTable table = BuildEventListTable(
        {Entry("2020/05/10", "山田太郎", "還暦", "60"),
            Entry("2020/3/1", "鈴木", "結婚記念日", "3年"),
            Entry("2024/02/29", "閏年の人", "誕生日", "1"),
            Entry("2024/02/29", "閏年の人", "誕生日", "4"), Entry("2020/05/10", "点検", "毎年", ""),
            Entry("2020/01/01", "命日", "一周忌", "abc"), Entry("2019/12/31", "前", "範囲外", "1"),
            Entry("2025/01/01", "後", "範囲外", "1"),
            Entry("2020/02/30", "壊れた日付", "誕生日", "1")},
        Range(D(2020, 1, 1), D(2024, 12, 31)));
    const ExportTable expected
        = {kEventListHeader, {"2020/01/01", "水", "命日", "一周忌", "2020/01/01", "abc"},
            {"2020/03/01", "日", "鈴木", "結婚記念日", "2017/03/01", "3年"},
            {"2020/05/10", "日", "山田太郎", "還暦", "1960/05/10", "60"},
            {"2020/05/10", "日", "点検", "毎年", "2020/05/10", ""},
            {"2024/02/29", "木", "閏年の人", "誕生日", "2023/02/28", "1"},
            {"2024/02/29", "木", "閏年の人", "誕生日", "2020/02/29", "4"}};
    EXPECT_EQ(table, expected);
}

// Unlike the blood-pressure table, this one has no rows for days without events.
TEST(EventListTable, ARangeWithoutEventsHoldsTheHeaderOnly)
{
    const ExportTable table = BuildEventListTable(
        {Entry("2020/05/10", "山田太郎", "還暦", "60")}, Range(D(2021, 1, 1), D(2021, 12, 31)));
    EXPECT_EQ(table, ExportTable {kEventListHeader});
}

struct ColumnLook
{
    const char* header;
    int width;
    Align align;
};

// The table width is more than the sum of the columns. Blood pressure has 1400 + 600 + 1000 + 5 *
// 1500 = 10500 and expects 11000; the event list has 7500 and expects 8000. A column whose width
// changes moves the total with it.
struct LayoutCase
{
    TransferLayout layout;
    std::vector<ColumnLook> columns;
    int tableWidth;
};

class TransferLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(TransferLayoutTest, HeadersWidthsAlignmentsAndHeights)
{
    const LayoutCase& c = GetParam();
    Grid grid;
    grid.Reset(3, 3);
    // Text left from an earlier table, in a cell that the new layout also has, shows whether
    // laying out clears the grid.
    grid.SetText(1, 1, "前の表");
    // The 4 counts the data rows only; with the heading row the grid has 5.
    LayOutTransferTable(c.layout, 4, &grid);

    ASSERT_EQ(grid.Cols(), int(c.columns.size()));
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.Text(1, 1), "");
    EXPECT_EQ(grid.RowHeight(0), 300);
    EXPECT_EQ(grid.RowHeight(1), 350);
    EXPECT_EQ(grid.RowHeight(4), 350);
    EXPECT_EQ(grid.ColFormat(0), "yyyy/mm/dd");
    for (int col = 0; col < grid.Cols(); ++col) {
        const ColumnLook& look = c.columns[std::size_t(col)];
        EXPECT_EQ(grid.Text(0, col), look.header);
        EXPECT_EQ(grid.ColWidth(col), look.width) << col;
        EXPECT_EQ(grid.ColAlign(col), look.align) << col;
        // Headings are centred even above the event column, whose cells are aligned left. The
        // heading of column 0 is left out of this check.
        if (col > 0) {
            EXPECT_EQ(grid.Style(0, col).align, Align::Center) << col;
        }
    }
    EXPECT_EQ(TransferTableWidth(c.layout), c.tableWidth);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TransferLayoutTest,
    ::testing::Values(
        LayoutCase {TransferLayout::BloodPressure,
            {{"日付", 1400, Align::Center}, {"曜", 600, Align::Center},
                {"温度", 1000, Align::Center}, {"体温", 1500, Align::Center},
                {"血圧 最高", 1500, Align::Center}, {"血圧 最低", 1500, Align::Center},
                {"脈拍", 1500, Align::Center}, {"イベント", 1500, Align::Left}},
            11000},
        LayoutCase {TransferLayout::EventList,
            {{"日付", 1400, Align::Center}, {"曜", 600, Align::Center},
                {"氏名", 1000, Align::Center}, {"イベント", 1500, Align::Left},
                {"基準日", 1500, Align::Center}, {"経過年", 1500, Align::Center}},
            8000}));

// Here the row count comes from the table itself: three days and the header make four grid rows.
// Row 0 is compared too, so the table's own header has to agree with the headings of the layout.
TEST(TransferTable, ShownInTheGridWithItsLooks)
{
    const ExportTable table = BuildBloodPressureTable(
        {Entry("2021/03/02", "山田太郎", "誕生日")}, Range(D(2021, 3, 1), D(2021, 3, 3)));
    Grid grid;
    ShowTransferTable(TransferLayout::BloodPressure, table, &grid);
    ASSERT_EQ(grid.Rows(), 4);
    ASSERT_EQ(grid.Cols(), 8);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(grid.Text(r, c), table[std::size_t(r)][std::size_t(c)]) << r << "," << c;
    }
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.RowHeight(0), 300);
    EXPECT_EQ(grid.RowHeight(3), 350);
    EXPECT_EQ(grid.ColWidth(7), 1500);
}

// The rows are out of date order on purpose, with one day on either side of the range that the
// tests ask for, two entries on 5 March and one unpadded date.
class TransferFileTest : public TempProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The base sets up first, before anything is written under m_data.
        TempProgramFolderTest::SetUp();
        WriteBytes(DbFilePath(m_data),
            test::DbFileBytes({{"2021/03/05", "後の人", "誕生日", "20"},
                {"2020/12/31", "前年", "範囲外"}, {"2021/03/01", "山田太郎", "還暦", "60"},
                {"2021/03/05", "髙橋 ①", "結婚記念日", "5"}, {"2021/03/06", "翌日", "範囲外"},
                {"2021/3/3", "詰めない日付", "点検", ""}}));
    }
};

// Reading filters but does not sort. "2021/3/3" must be found as a date: compared as text it would
// come after "2021/03/05" and drop out of the range.
TEST_F(TransferFileTest, ReadsTheRangeFromTheDatabaseInFileOrder)
{
    std::vector<AnniversaryEntry> entries;
    ASSERT_TRUE(
        ReadTransferEntries(DbFilePath(m_data), Range(D(2021, 3, 1), D(2021, 3, 5)), &entries)
            .ok());
    std::vector<std::string> names;
    for (const AnniversaryEntry& entry : entries)
        names.push_back(entry.name);
    // This has to stop the test on a mismatch, because the next lines index the third entry.
    ASSERT_EQ(names, (std::vector<std::string> {"後の人", "山田太郎", "髙橋 ①", "詰めない日付"}));
    EXPECT_EQ(entries[2].label, "結婚記念日");
    EXPECT_EQ(entries[2].elapsedYears, "5");
}

TEST_F(TransferFileTest, AnUnreadableDatabaseIsReported)
{
    // A folder in the file's place exists but cannot be read as a database. The file has to go
    // first, or the folder could not take its name.
    std::filesystem::remove(DbFilePath(m_data));
    std::filesystem::create_directories(DbFilePath(m_data));
    std::vector<AnniversaryEntry> entries;
    EXPECT_FALSE(
        ReadTransferEntries(DbFilePath(m_data), Range(D(2021, 3, 1), D(2021, 3, 5)), &entries)
            .ok());
    EXPECT_TRUE(entries.empty());
}

struct ReadBackCase
{
    TransferLayout layout;
    const char* fileName;
    std::vector<std::vector<std::string>> rows;
};

// TransferFileTest already brings gtest's Test base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second one.
class TransferReadBackTest : public TransferFileTest,
                             public ::testing::WithParamInterface<ReadBackCase>
{
};

TEST_P(TransferReadBackTest, BothReadersFindTheTable)
{
    const ReadBackCase& c = GetParam();
    const TransferRange range = Range(D(2021, 3, 1), D(2021, 3, 5));
    std::vector<AnniversaryEntry> entries;
    ASSERT_TRUE(ReadTransferEntries(DbFilePath(m_data), range, &entries).ok());
    const ExportTable table = c.layout == TransferLayout::BloodPressure
        ? BuildBloodPressureTable(entries, range)
        : BuildEventListTable(entries, range);
    const std::string path = TransferPath(m_data, c.layout);
    // Folder and file name are joined as they stand, so the cabinet path has to end in its own
    // separator.
    EXPECT_EQ(path, m_data.cabinet + c.fileName);
    ASSERT_TRUE(SaveTableAsWorkbook(path, table, kTransferSheetName).ok());

    // The sheet name is written out here and not taken from kTransferSheetName, so that a change
    // of the constant is noticed.
    const test::ExpectedSheet expected {"表示出力", c.rows};
    std::string listing;
    ASSERT_TRUE(test::ReadWithXlrd(path, &listing));
    EXPECT_EQ(listing, test::XlrdListing({expected}));
    std::vector<test::Sheet> converted;
    ASSERT_TRUE(test::ReadWithSsconvert(path, m_folder, &converted));
    EXPECT_EQ(converted, std::vector<test::Sheet> {c.rows});
}

// Both cases read the same file. On 5 March the blood-pressure sheet shows only the later of two
// entries, while the event list holds both in file order. The base dates follow from the elapsed
// years: 2021 less 60 is 1961, less 20 is 2001, less 5 is 2016.
INSTANTIATE_TEST_SUITE_P(Layouts, TransferReadBackTest,
    ::testing::Values(
        ReadBackCase {TransferLayout::BloodPressure, "◆血圧記録出力.xls",
            {kBloodPressureHeader, DayRow("2021/03/01", "月", "山田太郎 還暦"),
                DayRow("2021/03/02", "火"), DayRow("2021/03/03", "水", "詰めない日付 点検"),
                DayRow("2021/03/04", "木"), DayRow("2021/03/05", "金", "髙橋 ① 結婚記念日")}},
        ReadBackCase {TransferLayout::EventList, "◆イベント出力.xls",
            {kEventListHeader, {"2021/03/01", "月", "山田太郎", "還暦", "1961/03/01", "60"},
                {"2021/03/03", "水", "詰めない日付", "点検", "2021/03/03", ""},
                {"2021/03/05", "金", "後の人", "誕生日", "2001/03/05", "20"},
                {"2021/03/05", "金", "髙橋 ①", "結婚記念日", "2016/03/05", "5"}}}));

} // namespace
} // namespace memoran
