/*
 * Tests the grid from outside: its cells, looks, sorting, hidden rows, change notifications,
 * display formats and bulk loading, along with the number parser and the packed-key sort. Small
 * tests state expected values by hand; larger ones feed the same random texts to a plain vector of
 * rows, sort that with std::stable_sort and compare cell by cell. A recorder gathers notifications
 * for the tests of their kind and order. The global operator new at the end adds to a counter
 * while one is alive, which lets a load test assert that a second load allocates nothing.
 */
#include "core/grid.h"
#include "core/number_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <random>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = GridChange::Kind;

// Records every notification so a test can compare the whole sequence.
struct Recorder
{
    // The listener captures this, so a Recorder must stay at its address and outlive the last
    // change made to the grid. Changes made before it is constructed are not recorded, so set-up
    // steps come first.
    explicit Recorder(Grid& grid)
    {
        grid.AddListener([this](const GridChange& change) { changes.push_back(change); });
    }
    std::vector<Kind> Kinds() const
    {
        std::vector<Kind> kinds;
        for (const auto& change : changes)
            kinds.push_back(change.kind);
        return kinds;
    }
    std::vector<GridChange> changes;
};

// Copies one column into strings, from firstRow to the last row, so the result does not depend on
// later changes to the grid. Passing 1 leaves out a header row.
std::vector<std::string> Column(const Grid& grid, int col, int firstRow = 0)
{
    std::vector<std::string> texts;
    for (int r = firstRow; r < grid.Rows(); ++r)
        texts.emplace_back(grid.Text(r, col));
    return texts;
}

// A grid with one header row and the given texts in column 0; column 1 holds
// each row's original position so that stability can be checked.
void FillForSort(Grid& grid, const std::vector<std::string>& texts)
{
    // One row more than there are texts: text i goes to row i + 1, below the header, and i is
    // written beside it. A row that reads "3" in column 1 after a sort was therefore row 4 before.
    grid.Reset(int(texts.size()) + 1, 2);
    grid.SetFixedRows(1);
    grid.SetText(0, 0, "見出し");
    for (int i = 0; i < int(texts.size()); ++i) {
        grid.SetText(i + 1, 0, texts[std::size_t(i)]);
        grid.SetText(i + 1, 1, std::to_string(i));
    }
}

// The styled cell sits in the last row and column, right at the edges that move, so a resize that
// mixed up the cell positions would show here.
TEST(GridSize, SettingCountsKeepsContentAndAddsEmptyCells)
{
    Grid grid;
    grid.Reset(3, 2);
    grid.SetText(0, 0, "a");
    grid.SetText(2, 1, "c");
    grid.SetBackColor(2, 1, 2, 1, Rgb(1, 2, 3));
    grid.SetRowHeight(2, 777);

    grid.SetRows(5);
    grid.SetCols(4);
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.Text(0, 0), "a");
    EXPECT_EQ(grid.Text(2, 1), "c");
    EXPECT_EQ(grid.Style(2, 1).back, Rgb(1, 2, 3));
    EXPECT_EQ(grid.RowHeight(2), 777);
    EXPECT_EQ(grid.Text(4, 3), "");
    EXPECT_EQ(grid.Style(4, 3), CellStyle {});
    EXPECT_FALSE(grid.RowHasOwnHeight(4));

    grid.SetCols(1);
    grid.SetRows(1);
    EXPECT_EQ(grid.Text(0, 0), "a");
    EXPECT_EQ(grid.Text(2, 1), "");
    // What was dropped does not come back when the grid grows again.
    grid.SetRows(3);
    grid.SetCols(2);
    EXPECT_EQ(grid.Text(2, 1), "");
    EXPECT_EQ(grid.Style(2, 1), CellStyle {});
    EXPECT_FALSE(grid.RowHasOwnHeight(2));
}

// Row 1 goes, so row 2 becomes 1 and row 3 becomes 2, each with its bold, hidden and height
// settings. A bold of -1 means not set, as opposed to 0 for switched off.
TEST(GridSize, RemoveRowMovesLaterRowsUpWithTheirLooks)
{
    Grid grid;
    grid.Reset(4, 1);
    for (int r = 0; r < 4; ++r)
        grid.SetText(r, 0, std::to_string(r));
    grid.SetBold(2, 0, 2, 0, true);
    grid.SetRowHidden(3, true);
    grid.SetRowHeight(3, 50);

    grid.RemoveRow(1);
    EXPECT_THAT(Column(grid, 0), ElementsAre("0", "2", "3"));
    EXPECT_EQ(grid.Style(1, 0).bold, 1);
    EXPECT_EQ(grid.Style(2, 0).bold, -1);
    EXPECT_TRUE(grid.RowHidden(2));
    EXPECT_EQ(grid.RowHeight(2), 50);

    // Three rows are left, so 3 is one past the end; both calls must be ignored.
    grid.RemoveRow(-1);
    grid.RemoveRow(3);
    EXPECT_EQ(grid.Rows(), 3);
}

TEST(GridSize, ClearKeepsCountsAndDropsTextsAndLooks)
{
    Grid grid;
    grid.Reset(3, 3);
    grid.SetFixedRows(1);
    grid.SetText(1, 1, "x");
    grid.SetFontName(0, 0, 2, 2, "Meiryo UI");
    grid.SetRowHeight(1, 20);
    grid.SetRowHidden(2, true);
    grid.SetAllRowHeights(900);
    grid.SetColWidth(1, 5);
    grid.SetColAlign(1, Align::Right);
    grid.SetColFormat(1, "#####");
    grid.SetColHidden(2, true);
    grid.SetColEditable(0, false);

    grid.Clear();
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Text(1, 1), "");
    EXPECT_EQ(grid.Style(1, 1), CellStyle {});
    EXPECT_FALSE(grid.RowHasOwnHeight(1));
    // SetAllRowHeights(900) had replaced the default height, and Clear takes that back to the
    // initial 300 as well.
    EXPECT_EQ(grid.DefaultRowHeight(), 300);
    EXPECT_FALSE(grid.RowHidden(2));
    EXPECT_EQ(grid.ColWidth(1), grid.DefaultColWidth());
    EXPECT_EQ(grid.ColAlign(1), Align::Default);
    EXPECT_EQ(grid.ColFormat(1), "");
    EXPECT_FALSE(grid.ColHidden(2));
    EXPECT_TRUE(grid.ColEditable(0));
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 1, 2));

    grid.SetText(2, 2, "y");
    grid.Reset(2, 5);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 5);
    EXPECT_EQ(grid.Text(1, 1), "");
    EXPECT_EQ(grid.Text(1, 4), "");
}

TEST(GridRows, HeightsAndEdges)
{
    Grid grid;
    grid.Reset(4, 3);
    grid.SetDefaultRowHeight(400);
    grid.SetRowHeight(1, 1000);
    grid.SetRowHidden(2, true);
    EXPECT_EQ(grid.RowHeight(0), 400);
    EXPECT_TRUE(grid.RowHasOwnHeight(1));
    EXPECT_EQ(grid.RowTop(0), 0);
    // Hidden rows count: the calendar places its frames by these sums.
    EXPECT_EQ(grid.RowTop(3), 400 + 1000 + 400);

    // Setting all heights replaces the default and drops the rows' own heights, so row 1 goes from
    // 1000 to 250 and keeps no exception.
    grid.SetAllRowHeights(250);
    EXPECT_FALSE(grid.RowHasOwnHeight(1));
    EXPECT_EQ(grid.RowHeight(1), 250);
    EXPECT_EQ(grid.DefaultRowHeight(), 250);

    grid.SetDefaultColWidth(800);
    grid.SetColWidth(0, 1830);
    EXPECT_EQ(grid.ColLeft(0), 0);
    // Column 0 has its own width and column 1 the default, so column 2 starts at 2630.
    EXPECT_EQ(grid.ColLeft(2), 1830 + 800);
}

TEST(GridStyle, CellAndRectangleLooksStayApart)
{
    Grid grid;
    grid.Reset(4, 4);
    grid.SetBackColor(1, 1, 2, 2, Rgb(0, 255, 255));
    grid.SetForeColor(2, 2, 2, 2, Rgb(250, 250, 250));

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            bool inside = r >= 1 && r <= 2 && c >= 1 && c <= 2;
            EXPECT_EQ(grid.Style(r, c).back, inside ? Rgb(0, 255, 255) : kDefaultColor)
                << r << "," << c;
        }
    // The three other cells of the rectangle share a look with (2, 2) before the
    // change; interning must not carry its fore colour over to them.
    EXPECT_EQ(grid.Style(2, 2).fore, Rgb(250, 250, 250));
    EXPECT_EQ(grid.Style(1, 1).fore, kDefaultColor);
    EXPECT_EQ(grid.Style(1, 2).fore, kDefaultColor);
    EXPECT_EQ(grid.Style(2, 1).fore, kDefaultColor);

    // SetStyle replaces the whole look, while SetBold after it must change one field and keep the
    // font name. The size 9.75 is exact in binary floating point, so rounding cannot upset the
    // comparison of whole styles.
    CellStyle own;
    own.fontName = "ＭＳ Ｐゴシック";
    own.fontSize = 9.75f;
    grid.SetStyle(3, 3, own);
    EXPECT_EQ(grid.Style(3, 3), own);
    grid.SetBold(3, 3, 3, 3, true);
    EXPECT_EQ(grid.Style(3, 3).fontName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(grid.Style(3, 3).bold, 1);
    EXPECT_EQ(grid.Style(0, 0), CellStyle {});
}

TEST(GridStyle, RectangleCornersInAnyOrderAndClippedToTheGrid)
{
    Grid grid;
    grid.Reset(3, 3);
    // The corners come reversed and reach past the 3 x 3 grid: (5, 5) to (1, 1) is put in order
    // and cut to rows and columns 1 to 2. The range from -3 to 0 further down is cut to the single
    // cell (0, 0).
    grid.SetCellAlign(5, 5, 1, 1, Align::Center);
    EXPECT_EQ(grid.Style(0, 0).align, Align::Default);
    EXPECT_EQ(grid.Style(1, 1).align, Align::Center);
    EXPECT_EQ(grid.Style(2, 2).align, Align::Center);
    grid.SetFontSize(-3, -3, 0, 0, 15.75f);
    EXPECT_EQ(grid.Style(0, 0).fontSize, 15.75f);
    EXPECT_EQ(grid.Style(0, 1).fontSize, 0);
}

TEST(GridStyle, EverySetterChangesOnlyItsField)
{
    Grid grid;
    grid.Reset(1, 1);
    grid.SetBackColor(0, 0, 0, 0, Rgb(1, 1, 1));
    grid.SetForeColor(0, 0, 0, 0, Rgb(2, 2, 2));
    grid.SetFontName(0, 0, 0, 0, "HG丸ｺﾞｼｯｸM-PRO");
    grid.SetFontSize(0, 0, 0, 0, 12);
    // False must be stored as 0, an explicit choice, and not as the unset value -1; the expected
    // style below tells the two apart.
    grid.SetBold(0, 0, 0, 0, false);
    grid.SetCellAlign(0, 0, 0, 0, Align::Right);
    grid.SetPicture(0, 0, 7);
    grid.SetPictureAlign(0, 0, 0, 0, Align::Center);
    // Compared as a whole, so a setter that also touched another field would fail even if its own
    // field came out right.
    CellStyle expected;
    expected.back = Rgb(1, 1, 1);
    expected.fore = Rgb(2, 2, 2);
    expected.fontName = "HG丸ｺﾞｼｯｸM-PRO";
    expected.fontSize = 12;
    expected.bold = 0;
    expected.align = Align::Right;
    expected.picture = 7;
    expected.pictureAlign = Align::Center;
    EXPECT_EQ(grid.Style(0, 0), expected);

    // The callback gets the cell's current look, so resetting the picture must leave the other
    // fields as they were.
    grid.ModifyStyle(0, 0, 0, 0, [](CellStyle& s) { s.picture = 0; });
    expected.picture = 0;
    EXPECT_EQ(grid.Style(0, 0), expected);
}

struct SortCase
{
    // Becomes part of the test's name, so it must be unique in the list, not empty, and made of
    // letters and digits.
    const char* name;
    std::vector<std::string> texts;
    SortOrder order;
    // When set, a text that is not wholly a number sorts as 0 instead of after the numbers;
    // "12abc" then counts as 0 too, not as 12.
    bool numericOnly;
    // Original positions (column 1) in the expected order: this checks both the
    // keys and the order of equal keys.
    std::vector<std::string> positions;
};

class GridSortOrder : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(GridSortOrder, RowsComeInTheExpectedOrder)
{
    const SortCase& c = GetParam();
    Grid grid;
    FillForSort(grid, c.texts);
    grid.Sort(0, c.order, c.numericOnly);
    EXPECT_THAT(Column(grid, 1, 1), ElementsAreArray(c.positions));
    EXPECT_EQ(grid.Text(0, 0), "見出し");
}

// Positions count from 0 in the texts given. In NumbersBeforeTexts, -1 (position 4) and 100 (1)
// come first by value, then "" (2), "12abc" (5), "a" (3) and "b" (0) by bytes, which gives 4, 1,
// 2, 5, 3, 0. Descending puts texts before numbers but still keeps equal keys in their first
// order: "1" and "1.0" are equal and stay 1, 3.
const SortCase kSortCases[] = {
    {"NumbersByValue", {"10", "9", "-3", "2.5", "-10.25", "0"}, SortOrder::Ascending, false,
        {"4", "2", "5", "3", "1", "0"}},
    {"NumbersWithSpacesAndSigns", {" 7 ", "+3", "-0.5", "05"}, SortOrder::Ascending, false,
        {"2", "1", "3", "0"}},
    {"NumbersBeforeTexts", {"b", "100", "", "a", "-1", "12abc"}, SortOrder::Ascending, false,
        {"4", "1", "2", "5", "3", "0"}},
    {"TextsByCodePoint", {"b", "B", "a", "ab", "A", "~"}, SortOrder::Ascending, false,
        {"4", "1", "2", "3", "0", "5"}},
    // Code points: ア U+30A2 < 山 U+5C71 < ｱ U+FF71; あ U+3042 < ア.
    {"JapaneseTexts", {"山田", "ｱ", "アイ", "あい", "ア"}, SortOrder::Ascending, false,
        {"3", "4", "2", "0", "1"}},
    // Longer than the 16 bytes compared first, and alike in those bytes.
    {"LongTextsAlikeAtTheStart",
        {"2015/04/01 山田 太郎 b", "2015/04/01 山田 太郎 a", "2015/04/01 山田",
            "2015/04/01 山田 太郎"},
        SortOrder::Ascending, false, {"2", "3", "1", "0"}},
    {"ZeroBytesCountAsTheLowestCodePoint",
        {"ab", std::string("a\0b", 3), "a", std::string("a\0", 2)}, SortOrder::Ascending, false,
        {"2", "3", "1", "0"}},
    {"DatesInDateOrder", {"2015/04/01", "1999/12/31", "2015/03/31", "2100/01/01", "2015/04/01"},
        SortOrder::Ascending, false, {"1", "2", "0", "4", "3"}},
    {"DescendingReversesTheOrder", {"b", "2", "a", "10", ""}, SortOrder::Descending, false,
        {"0", "2", "4", "3", "1"}},
    {"EqualKeysKeepTheirOrderAscending", {"x", "1", "x", "1.0", "x"}, SortOrder::Ascending, false,
        {"1", "3", "0", "2", "4"}},
    {"EqualKeysKeepTheirOrderDescending", {"x", "1", "x", "1.0", "x"}, SortOrder::Descending, false,
        {"0", "2", "4", "1", "3"}},
    {"NumericOnlyTreatsTextsAsZero", {"5", "abc", "-2", "", "12abc", "0"}, SortOrder::Ascending,
        true, {"2", "1", "3", "4", "5", "0"}},
    {"NumericOnlyDescending", {"5", "abc", "-2", "0", "7"}, SortOrder::Descending, true,
        {"4", "0", "1", "3", "2"}},
};

// The generator names each test after its case, so a failure shows the case and not a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, GridSortOrder, ::testing::ValuesIn(kSortCases),
    [](const auto& info) { return std::string(info.param.name); });

// Small inputs are sorted by insertion, which is stable anyway; this one is
// long enough for an unstable sort to show.
class GridSortStability : public ::testing::TestWithParam<SortOrder>
{
};

TEST_P(GridSortStability, ManyEqualKeysKeepTheirOrder)
{
    const char* keys[] = {"2015/04/01", "b", "7"};
    std::vector<std::string> texts;
    // 7 leaves 1 when divided by 3, so the keys simply take turns and each fills 100 of the 300
    // rows.
    for (int i = 0; i < 300; ++i)
        texts.push_back(keys[(i * 7) % 3]);
    Grid grid;
    FillForSort(grid, texts);
    grid.Sort(0, GetParam());
    // Positions start at 0, so -1 lies below all of them. It is restored when the key changes,
    // since positions have to rise only within a run of equal keys.
    int previous = -1;
    for (int r = 1; r < grid.Rows(); ++r) {
        if (r > 1 && grid.Text(r, 0) != grid.Text(r - 1, 0))
            previous = -1;
        int position = std::stoi(std::string(grid.Text(r, 1)));
        EXPECT_GT(position, previous) << "row " << r;
        previous = position;
    }
    // "7" is a number and sorts before both texts; the date is not a number, and its first byte
    // puts it below "b".
    bool ascending = GetParam() == SortOrder::Ascending;
    EXPECT_EQ(grid.Text(1, 0), ascending ? "7" : "b");
    EXPECT_EQ(grid.Text(grid.Rows() - 1, 0), ascending ? "b" : "7");
}

INSTANTIATE_TEST_SUITE_P(BothOrders, GridSortStability,
    ::testing::Values(SortOrder::Ascending, SortOrder::Descending), [](const auto& info) {
        return std::string(info.param == SortOrder::Ascending ? "Ascending" : "Descending");
    });

TEST(GridSort, RowsTakeTheirLooksHeightsAndHiddenFlagsAlong)
{
    Grid grid;
    // Row 1 holds "c", the greatest key, so it moves to row 3 with its colour, height and hidden
    // flag. Row 0 is fixed and hidden as well, which shows that a flag outside the sorted range
    // stays put.
    FillForSort(grid, {"c", "a", "b"});
    grid.SetBackColor(1, 0, 1, 1, Rgb(240, 0, 0));
    grid.SetRowHeight(1, 1000);
    grid.SetRowHidden(1, true);
    grid.SetRowHidden(0, true);
    grid.SetCurrentCell(2, 1);

    grid.Sort(0, SortOrder::Ascending);
    EXPECT_THAT(Column(grid, 0), ElementsAre("見出し", "a", "b", "c"));
    EXPECT_EQ(grid.Style(3, 0).back, Rgb(240, 0, 0));
    EXPECT_EQ(grid.Style(3, 1).back, Rgb(240, 0, 0));
    EXPECT_EQ(grid.Style(1, 0).back, kDefaultColor);
    EXPECT_EQ(grid.RowHeight(3), 1000);
    EXPECT_FALSE(grid.RowHasOwnHeight(1));
    EXPECT_TRUE(grid.RowHidden(3));
    EXPECT_TRUE(grid.RowHidden(0));
    EXPECT_FALSE(grid.RowHidden(1));
    EXPECT_THAT(grid.ShownRows(), ElementsAre(1, 2));
    // The current cell is a position, not a row record.
    EXPECT_EQ(grid.Row(), 2);
    // Row 2 now holds "b", whose original position is 2; before the sort the same cell read "1".
    EXPECT_EQ(grid.CurrentText(), "2");
}

TEST(GridSort, WithoutFixedRowsEveryRowMoves)
{
    Grid grid;
    grid.Reset(3, 1);
    grid.SetText(0, 0, "z");
    grid.SetText(1, 0, "y");
    grid.SetText(2, 0, "x");
    grid.Sort(0, SortOrder::Ascending);
    EXPECT_THAT(Column(grid, 0), ElementsAre("x", "y", "z"));
}

TEST(GridSort, ColumnOutsideTheGridChangesNothing)
{
    Grid grid;
    FillForSort(grid, {"b", "a"});
    Recorder recorder(grid);
    // The grid has two columns, so 2 is the first index past the end. The empty recorder shows
    // that a refused sort is not reported as a change either.
    grid.Sort(2, SortOrder::Ascending);
    grid.Sort(-1, SortOrder::Ascending);
    EXPECT_THAT(Column(grid, 0, 1), ElementsAre("b", "a"));
    EXPECT_TRUE(recorder.changes.empty());
}

// The rows as a plain table, for comparing the grid with after sorts,
// resizes and removals: its contents must not depend on how it keeps them.
struct PlainRow
{
    std::vector<std::string> texts;
    std::vector<Color> backs;
    // -1 stands for no height of its own. The comparison asks only whether the value is 0 or more,
    // so the exact height is not tracked.
    int height = -1;
    bool hidden = false;
};

// The documented order written the plain way: numbers by value, then texts
// byte by byte; descending turns it round; equal keys keep their order.
void PlainSort(std::vector<PlainRow>& rows, int first, int col, SortOrder order, bool numericOnly)
{
    auto less = [col, numericOnly](const PlainRow& a, const PlainRow& b) {
        double x = 0;
        double y = 0;
        // ParseNumber comes first so that it runs and fills x even with numericOnly set; the other
        // way round, || would skip it and turn every key into 0.
        bool xNumber = ParseNumber(a.texts[std::size_t(col)], &x) || numericOnly;
        bool yNumber = ParseNumber(b.texts[std::size_t(col)], &y) || numericOnly;
        if (xNumber != yNumber)
            return xNumber;
        if (xNumber)
            return x < y;
        // std::string compares its bytes as unsigned values, so UTF-8 texts come in code point
        // order and zero bytes count like any other.
        return a.texts[std::size_t(col)] < b.texts[std::size_t(col)];
    };
    // With no rows at all, first would point past the end; taking the smaller of the two keeps the
    // range valid and empty.
    auto begin = rows.begin() + std::min<std::ptrdiff_t>(first, std::ptrdiff_t(rows.size()));
    // Descending swaps the arguments instead of reversing the result: a reversal would also turn
    // round equal keys, which must stay in order.
    if (order == SortOrder::Ascending)
        std::stable_sort(begin, rows.end(), less);
    else
        std::stable_sort(begin, rows.end(),
            [&less](const PlainRow& a, const PlainRow& b) { return less(b, a); });
}

// The ASSERT macros leave only this function on a mismatch, and the calling test goes on; the
// loops that stop early ask HasFatalFailure afterwards. The step number in the messages tells
// which round broke.
void ExpectSameRows(const Grid& grid, const std::vector<PlainRow>& rows, int cols, int step)
{
    ASSERT_EQ(grid.Rows(), int(rows.size())) << "step " << step;
    ASSERT_EQ(grid.Cols(), cols) << "step " << step;
    // Collected from the plain rows' hidden flags in ascending order, to check the grid's own list
    // of shown rows at the end.
    std::vector<int> shown;
    for (int r = 0; r < grid.Rows(); ++r) {
        const PlainRow& row = rows[std::size_t(r)];
        for (int c = 0; c < cols; ++c) {
            ASSERT_EQ(grid.Text(r, c), row.texts[std::size_t(c)])
                << "step " << step << " cell " << r << "," << c;
            ASSERT_EQ(grid.Style(r, c).back, row.backs[std::size_t(c)])
                << "step " << step << " cell " << r << "," << c;
        }
        ASSERT_EQ(grid.RowHasOwnHeight(r), row.height >= 0) << "step " << step << " row " << r;
        ASSERT_EQ(grid.RowHidden(r), row.hidden) << "step " << step << " row " << r;
        if (!row.hidden)
            shown.push_back(r);
    }
    ASSERT_EQ(grid.ShownRows(), shown) << "step " << step;
}

// Texts of the kinds a sort has to tell apart, with repeats so that equal
// keys occur: dates, numbers in their spellings, short and long texts
// (alike in their first 16 bytes too), zero bytes, UTF-8, every byte value.
std::string SortableText(std::mt19937& random)
{
    auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
    switch (pick(8)) {
    case 0: {
        char date[16];
        // Years run from 1900 to 2149, and days stop at 28 so that the date exists in whichever
        // month is drawn. Ten characters and the terminator fit the 16 bytes.
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1900 + int(pick(250)), 1 + int(pick(12)),
            1 + int(pick(28)));
        return date;
    }
    case 1: {
        // Holds several spellings of one value, such as "7", " 7 ", "+7", "07" and "7.0", which
        // must sort as equal, next to look-alikes that are texts, such as "1e5" and "12abc". The
        // 20-digit number is beyond 64-bit integers, and 4294967296 is 2 to the 32nd.
        const char* numbers[] = {"0", "-0", "7", " 7 ", "+7", "07", "7.0", "-3.25", "1e5", "12abc",
            ".5", "99999999999999999999", "-123456.789", "4294967296"};
        return numbers[pick(std::size(numbers))];
    }
    case 2:
        // Whole numbers from -1000 to 1000, about half of them with .5 appended.
        return std::to_string(int(random() % 2001) - 1000) + (pick(2) ? ".5" : "");
    case 3: {
        const char* words[] = {"", "a", "ab", "B", "~", "誕生日", "還暦(かんれき)",
            "七五三 5歳　男", "ｱ", "ア", "あい"};
        return words[pick(std::size(words))];
    }
    case 4:
        // The common start is 17 bytes in UTF-8, 11 for the date and space and 3 for each of the
        // two characters, so these texts differ only past the first 16.
        return std::string("2015/04/01 山田") + std::string(pick(3), ' ') + char('a' + pick(3));
    case 5:
        // Sixteen x, then up to two y and perhaps a zero byte. One text may equal another plus a
        // trailing zero byte, and then the length has to decide.
        return std::string(16, 'x') + std::string(pick(3), 'y') + std::string(pick(2), '\0');
    case 6: {
        // Up to 19 bytes of any value, not necessarily valid UTF-8; bytes of 128 and above show
        // whether the sort compares them as unsigned.
        std::string text(pick(20), '\0');
        for (char& c : text)
            c = char(pick(256));
        return text;
    }
    default: {
        std::string text(pick(12), 'a');
        // The literal is indexed at 0, 1 or 2, and index 2 is the zero byte written in it, so
        // zeros turn up anywhere in the text.
        for (char& c : text)
            c = "ab\0"[pick(3)];
        return text;
    }
    }
}

struct SortFamily
{
    const char* name;
    int rows;
    // Fixed for each family, so a failing run can be repeated with the same texts.
    std::uint32_t seed;
    bool numericOnly;
};

class GridSortLarge : public ::testing::TestWithParam<SortFamily>
{
};

// Large enough for every pass of the sort and for long runs of equal keys;
// both orders, from the same start and one after the other.
TEST_P(GridSortLarge, MatchesThePlainStableOrder)
{
    const SortFamily& f = GetParam();
    std::mt19937 random(f.seed);
    Grid grid;
    grid.Reset(f.rows + 1, 2);
    grid.SetFixedRows(1);
    std::vector<PlainRow> rows(
        std::size_t(f.rows) + 1, PlainRow {{"", ""}, {kDefaultColor, kDefaultColor}});
    for (int r = 1; r <= f.rows; ++r) {
        std::string text = SortableText(random);
        grid.SetText(r, 0, text);
        // Column 1 is unique to the row, so two rows with equal keys that changed places would be
        // noticed.
        grid.SetText(r, 1, std::to_string(r));
        rows[std::size_t(r)].texts = {text, std::to_string(r)};
    }
    // The second Descending sorts rows that are already in order, where nothing may move. Each
    // step starts from the result of the one before, so ties keep the order of that step in both
    // tables.
    const SortOrder orders[] = {
        SortOrder::Ascending, SortOrder::Descending, SortOrder::Descending, SortOrder::Ascending};
    for (int step = 0; step < 4; ++step) {
        grid.Sort(0, orders[step], f.numericOnly);
        PlainSort(rows, 1, 0, orders[step], f.numericOnly);
        ExpectSameRows(grid, rows, 2, step);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, GridSortLarge,
    ::testing::Values(SortFamily {"Mixed", 4000, 1, false},
        SortFamily {"MixedAgain", 3000, 2, false}, SortFamily {"NumericOnly", 3000, 3, true},
        SortFamily {"Few", 3, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every change the grid offers, in a long deterministic mix, against the plain
// table: cells must stay with their rows through sorts, and resizing or
// removing rows afterwards must keep and drop exactly the right ones.
TEST(GridStorage, MatchesAPlainTableThroughSortsResizesAndRemovals)
{
    // The seed fixes the sequence of edits. pick draws from 0 to n - 1, so n must be positive; the
    // branches that pick a row check the count first.
    std::mt19937 random(20150401);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    int cols = 3;
    Grid grid;
    grid.Reset(40, cols);
    grid.SetFixedRows(1);
    // Captures cols by reference, so rows made after a column change get the width of that moment.
    auto emptyRow = [&cols] {
        return PlainRow {std::vector<std::string>(std::size_t(cols)),
            std::vector<Color>(std::size_t(cols), kDefaultColor)};
    };
    std::vector<PlainRow> rows(40, emptyRow());
    // Each round applies the same change to both tables, if the draw brings one, and then compares
    // them entirely, so a failure names the step that caused it.
    for (int step = 0; step < 600; ++step) {
        const int count = int(rows.size());
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
            if (count > 0) {
                int r = pick(count);
                int c = pick(cols);
                std::string text = SortableText(random);
                grid.SetText(r, c, text);
                rows[std::size_t(r)].texts[std::size_t(c)] = text;
            }
            break;
        case 3:
            if (count > 0) {
                int r = pick(count);
                int c = pick(cols);
                Color color = Rgb(pick(256), pick(256), pick(256));
                grid.SetBackColor(r, c, r, c, color);
                rows[std::size_t(r)].backs[std::size_t(c)] = color;
            }
            break;
        case 4:
            if (count > 0) {
                int r = pick(count);
                grid.SetRowHeight(r, 100 + pick(500));
                // Marks that the row has a height of its own; the value itself is not compared.
                rows[std::size_t(r)].height = 1;
                bool hidden = pick(2) == 0;
                grid.SetRowHidden(r, hidden);
                rows[std::size_t(r)].hidden = hidden;
            }
            break;
        case 5: {
            int c = pick(cols);
            SortOrder order = pick(2) ? SortOrder::Ascending : SortOrder::Descending;
            bool numericOnly = pick(4) == 0;
            grid.Sort(c, order, numericOnly);
            // Sorting starts at row 1 because the grid has one fixed row. Once row 0 has been
            // removed, the next row takes its place as the fixed one, in both tables.
            PlainSort(rows, 1, c, order, numericOnly);
            break;
        }
        case 6: {
            // Changes the count by -12 to +8, so the grid shrinks on average and can reach small
            // or empty sizes; with 10 rows, the lowest draw gives 0 and not -2.
            int newCount = std::max(0, count + pick(21) - 12);
            grid.SetRows(newCount);
            rows.resize(std::size_t(newCount), emptyRow());
            break;
        }
        case 7:
            if (count > 0) {
                int r = pick(count);
                grid.RemoveRow(r);
                rows.erase(rows.begin() + r);
            }
            break;
        case 8: {
            int newCols = 1 + pick(4);
            grid.SetCols(newCols);
            // Has to change before the rows below are resized to it.
            cols = newCols;
            for (auto& row : rows) {
                row.texts.resize(std::size_t(cols));
                row.backs.resize(std::size_t(cols), kDefaultColor);
            }
            break;
        }
        default:
            // Reached by one draw in ten. One time in eight it clears all contents but keeps the
            // counts; otherwise it grows a grid of fewer than 5 rows by 30, so that later steps
            // have rows to work on.
            if (pick(8) == 0) {
                grid.Clear();
                for (auto& row : rows)
                    row = emptyRow();
            } else if (count < 5) {
                grid.SetRows(count + 30);
                rows.resize(std::size_t(count) + 30, emptyRow());
            }
            break;
        }
        ExpectSameRows(grid, rows, cols, step);
        // Without this, the remaining steps would repeat the mismatch and bury the first message.
        if (HasFatalFailure())
            return;
    }
}

// Dates as the anniversary table holds them, distinct for i below 300 years'
// worth of days, so that a column of them is far from a few repeated texts.
std::string DateText(int i)
{
    char date[16];
    // Counts 28 days to a month and 336 to a year, so 0 gives 1800/01/01, 335 gives 1800/12/28,
    // 336 gives 1801/01/01 and 1000 gives 1802/12/21. The fields are zero-padded, so a larger i
    // also gives a greater text.
    std::snprintf(
        date, sizeof date, "%04d/%02d/%02d", 1800 + i / 336, 1 + (i / 28) % 12, 1 + i % 28);
    return date;
}

TEST(GridCompact, ReplacingARepeatedTextChangesOnlyThatCell)
{
    Grid grid;
    grid.Reset(2000, 2);
    // Column 0 repeats two labels a thousand times each, while column 1 has a different date in
    // every row.
    for (int r = 0; r < 2000; ++r) {
        grid.SetText(r, 0, r % 2 ? "誕生日" : "結婚記念日");
        grid.SetText(r, 1, DateText(r));
    }
    // Row 7 gets a text new to the column, row 8 one that the column already holds, and row 9 the
    // date that row 10 has too. No cell that shares the old or the new text may change along with
    // them.
    grid.SetText(7, 0, "還暦");
    grid.SetText(8, 0, "誕生日");
    grid.SetText(9, 1, DateText(10));
    for (int r = 0; r < 2000; ++r) {
        const char* label = r == 7 ? "還暦" : r == 8 || r % 2 ? "誕生日" : "結婚記念日";
        ASSERT_EQ(grid.Text(r, 0), label) << r;
        ASSERT_EQ(grid.Text(r, 1), DateText(r == 9 ? 10 : r)) << r;
    }
    // Once every cell has dropped a text, setting it again must give it back.
    for (int r = 0; r < 2000; ++r)
        grid.SetText(r, 0, "x" + std::to_string(r));
    grid.SetText(3, 0, "結婚記念日");
    EXPECT_EQ(grid.Text(3, 0), "結婚記念日");
    EXPECT_EQ(grid.Text(4, 0), "x4");
}

// Lengths around the 11 bytes a cell holds inline, and the 16 a sort key holds.
class GridInlineEdge : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(GridInlineEdge, LongTextsAmongShortOnesReadBackAndSort)
{
    const std::size_t length = GetParam();
    Grid grid;
    grid.Reset(3001, 1);
    grid.SetFixedRows(1);
    std::vector<PlainRow> rows(3001, PlainRow {{""}, {kDefaultColor}});
    std::mt19937 random {unsigned(length)};
    for (int r = 1; r <= 3000; ++r) {
        // 7 and 3000 have no common factor, so r * 7 % 3000 passes through 3000 different values:
        // the dates are distinct but out of order.
        std::string text = DateText(r * 7 % 3000);
        // Thirty rows, 97 apart, get a text of the tested length instead. Its bytes are a, zero
        // and 0xff, so it can sort below or above the dates, which start with 1.
        if (r % 97 == 0) {
            text.assign(length, 'a');
            for (char& c : text)
                c = "a\0\xff"[random() % 3];
        }
        grid.SetText(r, 0, text);
        rows[std::size_t(r)].texts[0] = text;
    }
    ExpectSameRows(grid, rows, 1, 0);
    grid.Sort(0, SortOrder::Descending);
    PlainSort(rows, 1, 0, SortOrder::Descending, false);
    ExpectSameRows(grid, rows, 1, 1);
    // A short text over a long one and back.
    grid.SetText(grid.Rows() - 1, 0, "a");
    rows.back().texts[0] = "a";
    grid.SetText(1, 0, std::string(length, '\0'));
    rows[1].texts[0] = std::string(length, '\0');
    ExpectSameRows(grid, rows, 1, 2);
}

INSTANTIATE_TEST_SUITE_P(Lengths, GridInlineEdge,
    ::testing::Values(std::size_t(0), std::size_t(10), std::size_t(11), std::size_t(12),
        std::size_t(16), std::size_t(17), std::size_t(40)));

TEST(GridCompact, FewStyledCellsOfALargeGridKeepTheirLooksThroughChanges)
{
    Grid grid;
    grid.Reset(20001, 2);
    grid.SetFixedRows(1);
    // Row r holds 20001 - r, so an ascending sort turns the rows round entirely: what stood in row
    // r ends in row 20001 - r.
    for (int r = 1; r <= 20000; ++r)
        grid.SetText(r, 0, std::to_string(20001 - r));
    grid.SetBackColor(5, 0, 5, 0, Rgb(1, 0, 0));
    grid.SetBold(20000, 1, 20000, 1, true);
    grid.SetPicture(0, 1, 4);

    grid.Sort(0, SortOrder::Ascending);
    // Row 5 held 19996 and went to 19996; row 20000 held 1 and went to 1.
    for (int r = 0; r <= 20000; ++r) {
        ASSERT_EQ(grid.Style(r, 0).back, r == 19996 ? Rgb(1, 0, 0) : kDefaultColor) << r;
        ASSERT_EQ(grid.Style(r, 1).bold, r == 1 ? 1 : -1) << r;
    }
    EXPECT_EQ(grid.Style(0, 1).picture, 4);

    // Row 1 held the bold cell. With it gone, the coloured row moves up from 19996 to 19995, the
    // first row that SetRows(19995) cuts off.
    grid.RemoveRow(1);
    EXPECT_EQ(grid.Style(1, 1), CellStyle {});
    grid.SetRows(19995); // drops the coloured row, now 19995
    grid.SetRows(20001);
    for (int r = 1; r <= 20000; ++r)
        ASSERT_EQ(grid.Style(r, 0), CellStyle {}) << r;

    // Then most cells get a look, and a few lose it again.
    grid.SetForeColor(0, 0, 20000, 1, Rgb(0, 0, 9));
    grid.ModifyStyle(100, 1, 102, 1, [](CellStyle& s) { s.fore = kDefaultColor; });
    for (int r = 0; r <= 20000; ++r) {
        ASSERT_EQ(grid.Style(r, 0).fore, Rgb(0, 0, 9)) << r;
        ASSERT_EQ(grid.Style(r, 1).fore, r >= 100 && r <= 102 ? kDefaultColor : Rgb(0, 0, 9)) << r;
    }
}

// Columns of a few repeated texts and columns of mostly distinct ones are kept
// apart; every sort must order both alike, numbers and long texts included.
struct MixCase
{
    const char* name;
    int distinct; // 0: every row its own text
    bool numericOnly;
};

class GridSortMixed : public ::testing::TestWithParam<MixCase>
{
};

TEST_P(GridSortMixed, MatchesThePlainStableOrder)
{
    const MixCase& m = GetParam();
    std::mt19937 random(77);
    // The draws may contain repeats, so distinct is an upper limit. When it is 0 the list stays
    // empty, and the conditional further down must not index it, since a remainder by size 0 is
    // undefined.
    std::vector<std::string> few;
    for (int i = 0; i < m.distinct; ++i)
        few.push_back(SortableText(random));
    const int count = 3000;
    Grid grid;
    grid.Reset(count + 1, 3);
    grid.SetFixedRows(1);
    std::vector<PlainRow> rows(std::size_t(count) + 1,
        PlainRow {{"", "", ""}, {kDefaultColor, kDefaultColor, kDefaultColor}});
    for (int r = 1; r <= count; ++r) {
        // A braced list is evaluated from left to right, so the draws are made in a fixed order.
        // Column 0 holds the kind under test, column 1 two dates for each free text, and column 2
        // numbers the rows.
        std::string texts[3] = {m.distinct ? few[random() % few.size()] : SortableText(random),
            r % 3 ? DateText(int(random() % 5000)) : SortableText(random), std::to_string(r)};
        for (int c = 0; c < 3; ++c) {
            grid.SetText(r, c, texts[c]);
            rows[std::size_t(r)].texts[std::size_t(c)] = texts[c];
        }
    }
    int step = 0;
    // Comes back to columns 0 and 1 after others were sorted, so ties in them must keep the order
    // the last sort left. Column 2 has no ties; sorting it ascending brings back the order of
    // filling.
    for (int col : {0, 1, 0, 2, 1})
        for (SortOrder order : {SortOrder::Descending, SortOrder::Ascending}) {
            grid.Sort(col, order, m.numericOnly);
            PlainSort(rows, 1, col, order, m.numericOnly);
            ExpectSameRows(grid, rows, 3, step++);
            if (HasFatalFailure())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(Columns, GridSortMixed,
    ::testing::Values(MixCase {"FewTexts", 40, false}, MixCase {"FewTextsNumericOnly", 40, true},
        MixCase {"DistinctTexts", 0, false}, MixCase {"DistinctTextsNumericOnly", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Shrinking, removing, clearing and resetting leave memory behind for the
// next fill; none of it may show through in the cells that come back.
TEST(GridCompact, StorageReusedAfterShrinkClearAndResetStartsEmpty)
{
    Grid grid;
    // Odd rows get the bare tag and even rows a longer text built from it, so short and long texts
    // both leave storage behind. The tag differs from fill to fill, so an old text cannot pass for
    // a new one.
    auto fill = [&grid](const std::string& tag) {
        for (int r = 0; r < grid.Rows(); ++r) {
            grid.SetText(r, 0, DateText(r));
            grid.SetText(r, 1, r % 2 ? tag : tag + " 太郎 ブルースターサファイア婚式");
        }
    };
    grid.Reset(3000, 2);
    fill("a");
    grid.SetBackColor(0, 0, 2999, 0, Rgb(5, 5, 5));
    grid.SetBold(10, 1, 10, 1, true);

    // Cuts off all but five rows and brings the count back: rows 5 to 2999 must return empty
    // although they held texts and colours, while rows 0 to 4 keep theirs.
    grid.SetRows(5);
    grid.SetRows(3000);
    for (int r = 5; r < 3000; ++r) {
        ASSERT_EQ(grid.Text(r, 0), "") << r;
        ASSERT_EQ(grid.Text(r, 1), "") << r;
        ASSERT_EQ(grid.Style(r, 0), CellStyle {}) << r;
        ASSERT_EQ(grid.Style(r, 1), CellStyle {}) << r;
    }
    EXPECT_EQ(grid.Text(4, 0), DateText(4));
    EXPECT_EQ(grid.Style(4, 0).back, Rgb(5, 5, 5));

    grid.RemoveRow(0);
    EXPECT_EQ(grid.Rows(), 2999);
    EXPECT_EQ(grid.Text(0, 0), DateText(1));
    EXPECT_EQ(grid.Text(2998, 1), "");

    grid.Clear();
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(grid.Text(r, c), "") << r;
            ASSERT_EQ(grid.Style(r, c), CellStyle {}) << r;
        }
    fill("b");
    EXPECT_EQ(grid.Text(1, 1), "b");
    EXPECT_EQ(grid.Text(2, 1), "b 太郎 ブルースターサファイア婚式");
    EXPECT_EQ(grid.Text(2998, 0), DateText(2998));

    // A small grid with another column count comes in between, so that the large one is not simply
    // set to the shape it already had.
    grid.Reset(10, 3);
    grid.Reset(3000, 2);
    for (int r = 0; r < 3000; ++r)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(grid.Text(r, c), "") << r;
    fill("c");
    EXPECT_EQ(grid.Text(3, 1), "c");
    EXPECT_EQ(grid.Text(2999, 0), DateText(2999));
}

TEST(GridShownRows, HiddenRowsLeaveTheIndex)
{
    Grid grid;
    grid.Reset(6, 1);
    grid.SetFixedRows(1);
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 1, 2, 3, 4, 5));

    grid.SetRowHidden(2, true);
    grid.SetRowHidden(4, true);
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 1, 3, 5));
    // The index is a position among the shown rows: with 2 and 4 hidden, row 3 is the third one
    // shown and has index 2. Hidden rows and rows outside the grid both give -1.
    EXPECT_EQ(grid.ShownIndexOf(0), 0);
    EXPECT_EQ(grid.ShownIndexOf(3), 2);
    EXPECT_EQ(grid.ShownIndexOf(5), 3);
    EXPECT_EQ(grid.ShownIndexOf(2), -1);
    EXPECT_EQ(grid.ShownIndexOf(6), -1);
    EXPECT_EQ(grid.ShownIndexOf(-1), -1);

    // Removing a shown row moves the hidden rows 2 and 4 to 1 and 3, so 0, 2 and 4 of the five
    // rows left are shown.
    grid.RemoveRow(1);
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 2, 4));

    // The fixed row is hidden as well, so the list becomes empty.
    grid.SetAllRowsHidden(true);
    EXPECT_TRUE(grid.ShownRows().empty());
    grid.SetAllRowsHidden(false);
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 1, 2, 3, 4));
    grid.SetRows(2);
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 1));
}

TEST(GridNotify, SingleEditReportsItsCell)
{
    Grid grid;
    grid.Reset(3, 3);
    Recorder recorder(grid);
    grid.SetText(1, 2, "x");
    // A rectangle of one cell is reported like a single edit, with its row and column, and not as
    // a reset.
    grid.SetBackColor(2, 0, 2, 0, Rgb(255, 255, 0));
    grid.SetPicture(0, 1, 3);
    ASSERT_EQ(recorder.changes.size(), 3u);
    for (const auto& change : recorder.changes)
        EXPECT_EQ(change.kind, Kind::Cell);
    EXPECT_EQ(recorder.changes[0].row, 1);
    EXPECT_EQ(recorder.changes[0].col, 2);
    EXPECT_EQ(recorder.changes[1].row, 2);
    EXPECT_EQ(recorder.changes[1].col, 0);
    EXPECT_EQ(recorder.changes[2].row, 0);
    EXPECT_EQ(recorder.changes[2].col, 1);
}

TEST(GridNotify, NothingIsReportedWhenNothingChanges)
{
    Grid grid;
    grid.Reset(2, 2);
    grid.SetText(0, 0, "x");
    grid.SetBold(0, 0, 1, 1, true);
    // Attached after the set-up, so the calls below repeat values the grid already has, including
    // its row count and the visible state it starts with. A batch without a real change must end
    // silently too.
    Recorder recorder(grid);
    grid.SetText(0, 0, "x");
    grid.SetBold(0, 0, 1, 1, true);
    grid.SetRows(2);
    grid.SetVisible(true);
    grid.BeginUpdate();
    grid.SetText(0, 0, "x");
    grid.EndUpdate();
    EXPECT_TRUE(recorder.changes.empty());
}

TEST(GridNotify, BulkOperationsReportOneReset)
{
    Grid grid;
    grid.Reset(5, 3);
    Recorder recorder(grid);
    // Each of these eight calls affects more than one cell, so outside a batch each one reports
    // its own reset.
    grid.SetBackColor(0, 0, 4, 2, Rgb(1, 2, 3));
    grid.SetRows(10);
    grid.SetCols(4);
    grid.SetAllRowsHidden(true);
    grid.SetAllRowHeights(400);
    grid.SetColWidth(1, 900);
    grid.RemoveRow(3);
    grid.Clear();
    EXPECT_THAT(recorder.Kinds(),
        ElementsAre(Kind::Reset, Kind::Reset, Kind::Reset, Kind::Reset, Kind::Reset, Kind::Reset,
            Kind::Reset, Kind::Reset));
}

TEST(GridNotify, NestedBatchReportsOneResetAtTheOutermostEnd)
{
    Grid grid;
    grid.Reset(100, 3);
    Recorder recorder(grid);
    grid.BeginUpdate();
    for (int r = 0; r < 100; ++r)
        grid.SetText(r, 0, "t");
    // The inner pair must not report at its end: the hundred edits, the sort and the hidden row
    // wait for the outer EndUpdate and then make one reset.
    grid.BeginUpdate();
    grid.Sort(0, SortOrder::Descending);
    grid.SetRowHidden(5, true);
    grid.EndUpdate();
    EXPECT_TRUE(recorder.changes.empty());
    grid.EndUpdate();
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Kind::Reset));

    grid.EndUpdate(); // unbalanced: ignored
    // This edit must be reported at once, so the surplus EndUpdate may not disturb the nesting
    // count.
    grid.SetText(0, 1, "u");
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Kind::Reset, Kind::Cell));
}

TEST(GridNotify, RequestsInsideABatchFollowItsReset)
{
    Grid grid;
    grid.Reset(30, 2);
    grid.SetFixedRows(1);
    Recorder recorder(grid);
    grid.BeginUpdate();
    // Visibility is switched three times in the batch but reported once, with the last state. The
    // requests come after the reset in an order of their own: the current cell precedes the top
    // row although SetTopRow was called first.
    grid.SetVisible(false);
    grid.SetText(3, 0, "x");
    grid.SetTopRow(10);
    grid.SetCurrentCell(4, 1);
    grid.SetVisible(true);
    grid.SetVisible(false);
    grid.EndUpdate();
    ASSERT_THAT(recorder.Kinds(),
        ElementsAre(Kind::Reset, Kind::Visibility, Kind::CurrentCell, Kind::TopRow));
    EXPECT_EQ(recorder.changes[2].row, 4);
    EXPECT_EQ(recorder.changes[2].col, 1);
    EXPECT_EQ(recorder.changes[3].row, 10);
    EXPECT_FALSE(grid.Visible());
}

TEST(GridNotify, RequestsAloneInABatchAreNotAReset)
{
    Grid grid;
    grid.Reset(30, 2);
    Recorder recorder(grid);
    grid.BeginUpdate();
    grid.SetTopRow(1);
    grid.EndUpdate();
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Kind::TopRow));
}

TEST(GridNotify, RemovedListenerHearsNothing)
{
    Grid grid;
    grid.Reset(2, 2);
    int heard = 0;
    // AddListener returns the id that RemoveListener needs. The first edit reaches both listeners
    // and the second only the other one, so a removal must not disturb those that stay.
    int id = grid.AddListener([&heard](const GridChange&) { ++heard; });
    Recorder other(grid);
    grid.SetText(0, 0, "a");
    grid.RemoveListener(id);
    grid.SetText(0, 0, "b");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(other.changes.size(), 2u);
}

TEST(GridCurrentCell, StartsAtTheFirstDataCellAndStaysInside)
{
    Grid grid;
    // Before the first Reset there are no cells, so the current row is -1 and its text is empty.
    EXPECT_EQ(grid.Row(), -1);
    EXPECT_EQ(grid.CurrentText(), "");
    // The fixed counts are set before the size; after Reset the current cell is the first one
    // behind them, here (1, 1).
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.Reset(5, 3);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);

    Recorder recorder(grid);
    grid.SetText(4, 2, "今日");
    grid.SetCurrentCell(4, 2);
    EXPECT_EQ(grid.CurrentText(), "今日");
    // A position outside the grid is ignored and not moved to the nearest cell, so the current
    // cell stays at (4, 2) and nothing is recorded.
    grid.SetRow(7);
    grid.SetCol(-2);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.Col(), 2);

    // Here the cell does move: row 4 is gone, so it goes to the last row left, 2, and that is
    // reported after the reset.
    grid.SetRows(3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_THAT(recorder.Kinds(),
        ElementsAre(Kind::Cell, Kind::CurrentCell, Kind::Reset, Kind::CurrentCell));
}

struct DisplayCase
{
    const char* text;
    const char* format;
    const char* shown;
};

class GridFormat : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(GridFormat, ShowsTheTextAsTheFormatSays)
{
    const DisplayCase& c = GetParam();
    EXPECT_EQ(FormatForDisplay(c.text, c.format), c.shown);
}

// A text that does not fit its format is shown unchanged: 2015/2/30 is no date, nor is 2023/2/29,
// as 2023 is no leap year. "#####" drops spaces and leading zeros, rounds 12.6 to 13 and shows 0
// as nothing. With mm/dd the text is left alone as well.
INSTANTIATE_TEST_SUITE_P(Cases, GridFormat,
    ::testing::Values(DisplayCase {"2015/4/1", "yyyy/mm/dd", "2015/04/01"},
        DisplayCase {"2015/04/01", "yyyy/mm/dd", "2015/04/01"},
        DisplayCase {"2015/2/30", "yyyy/mm/dd", "2015/2/30"},
        DisplayCase {"未定", "yyyy/mm/dd", "未定"}, DisplayCase {"", "yyyy/mm/dd", ""},
        DisplayCase {"2024/02/09", "d", "9"}, DisplayCase {"2024/2/29", "d", "29"},
        DisplayCase {"2023/2/29", "d", "2023/2/29"}, DisplayCase {"007", "#####", "7"},
        DisplayCase {" 42 ", "#####", "42"}, DisplayCase {"-12", "#####", "-12"},
        DisplayCase {"12.6", "#####", "13"}, DisplayCase {"0", "#####", ""},
        DisplayCase {"", "#####", ""}, DisplayCase {"七十", "#####", "七十"},
        DisplayCase {"12abc", "#####", "12abc"}, DisplayCase {"007", "", "007"},
        DisplayCase {"2015/4/1", "", "2015/4/1"}, DisplayCase {"2015/4/1", "mm/dd", "2015/4/1"}));

TEST(GridFormat, DisplayTextUsesTheColumnFormat)
{
    Grid grid;
    grid.Reset(1, 2);
    grid.SetColFormat(1, "yyyy/mm/dd");
    grid.SetText(0, 0, "2015/4/1");
    grid.SetText(0, 1, "2015/4/1");
    EXPECT_EQ(grid.DisplayText(0, 0), "2015/4/1");
    EXPECT_EQ(grid.DisplayText(0, 1), "2015/04/01");
    // Formatting happens on reading; the stored text keeps its own spelling.
    EXPECT_EQ(grid.Text(0, 1), "2015/4/1");
}

struct NumberCase
{
    const char* text;
    bool isNumber;
    // Checked only when isNumber is true; the cases with false hold 0 as filler.
    double value;
    // The number at the start of the text, or 0 if there is none. It allows anything to follow, so
    // a date gives its year.
    double leading;
};

class GridNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(GridNumber, ReadsWholeAndLeadingNumbers)
{
    const NumberCase& c = GetParam();
    // A start value that no case expects, so a ParseNumber that returned true without writing a
    // result would be caught.
    double value = -999;
    EXPECT_EQ(ParseNumber(c.text, &value), c.isNumber);
    if (c.isNumber) {
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.leading);
}

// A whole number may have spaces around it, a sign, and a point before or after its digits, but no
// exponent: "1e5" is no number and leads with 1. A space after the sign spoils it, and full-width
// digits do not count as digits.
INSTANTIATE_TEST_SUITE_P(Cases, GridNumber,
    ::testing::Values(NumberCase {"12", true, 12, 12}, NumberCase {"  -3.5 ", true, -3.5, -3.5},
        NumberCase {"+7", true, 7, 7}, NumberCase {".5", true, 0.5, 0.5},
        NumberCase {"5.", true, 5, 5}, NumberCase {"0012", true, 12, 12},
        NumberCase {"", false, 0, 0}, NumberCase {"  ", false, 0, 0}, NumberCase {"-", false, 0, 0},
        NumberCase {".", false, 0, 0}, NumberCase {"1.2.3", false, 0, 1.2},
        NumberCase {"12abc", false, 0, 12}, NumberCase {"1 2", false, 0, 1},
        NumberCase {"1e5", false, 0, 1}, NumberCase {"- 5", false, 0, 0},
        NumberCase {"2015/04/01", false, 0, 2015}, NumberCase {"１２", false, 0, 0},
        NumberCase {"abc", false, 0, 0}));

TEST(GridSafety, OutsideReadsAreEmptyAndWritesAreIgnored)
{
    Grid grid;
    grid.Reset(2, 2);
    Recorder recorder(grid);
    CellStyle coloured;
    coloured.back = Rgb(1, 1, 1);
    // -1 and 2 lie just outside a 2 x 2 grid; the two int limits would expose index arithmetic
    // that overflows before the range is checked.
    const int outside[] = {-1, 2, INT_MAX, INT_MIN};
    for (int bad : outside) {
        for (int good = 0; good < 2; ++good) {
            // Bad row, bad column and both, since a check of one index alone would let some of
            // these through.
            for (auto [r, c] :
                {std::pair {bad, good}, std::pair {good, bad}, std::pair {bad, bad}}) {
                grid.SetText(r, c, "x");
                grid.SetStyle(r, c, coloured);
                grid.SetPicture(r, c, 3);
                EXPECT_EQ(grid.Text(r, c), "");
                EXPECT_EQ(grid.DisplayText(r, c), "");
                EXPECT_EQ(grid.Style(r, c), CellStyle {});
            }
        }
        grid.SetRowHeight(bad, 10);
        grid.SetRowHidden(bad, true);
        grid.SetColWidth(bad, 10);
        grid.SetColHidden(bad, true);
        grid.SetColFormat(bad, "#####");
        grid.SetColAlign(bad, Align::Right);
        grid.SetColEditable(bad, false);
        EXPECT_FALSE(grid.RowHidden(bad));
        EXPECT_FALSE(grid.RowHasOwnHeight(bad));
        // Outside the grid a height or width is 0, not the default that a row or column without
        // its own setting has.
        EXPECT_EQ(grid.RowHeight(bad), 0);
        EXPECT_EQ(grid.ColWidth(bad), 0);
        EXPECT_FALSE(grid.ColHidden(bad));
        EXPECT_EQ(grid.ColFormat(bad), "");
        EXPECT_EQ(grid.ColAlign(bad), Align::Default);
    }
    grid.SetBackColor(5, 5, 9, 9, Rgb(1, 1, 1));
    grid.SetRows(-1);
    grid.SetCols(-4);
    // The valid 3 must not be applied when the row count is refused: Cols is still 2 below.
    grid.Reset(-1, 3);
    grid.SetTopRow(2);
    grid.SetFixedRows(-1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_TRUE(recorder.changes.empty());
    // A bad index could land on a real cell: in a row-by-row layout of two columns, row 0, column
    // 2 would be cell (1, 0). So the cells inside are checked as well.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(grid.Text(r, c), "");
            EXPECT_EQ(grid.Style(r, c), CellStyle {});
        }
    EXPECT_FALSE(grid.RowHidden(0));
    EXPECT_FALSE(grid.ColHidden(0));
    EXPECT_EQ(grid.ColFormat(0), "");
}

TEST(GridSafety, EmptyGridAnswersEverything)
{
    Grid grid;
    grid.Sort(0, SortOrder::Ascending);
    grid.RemoveRow(0);
    grid.SetAllRowsHidden(true);
    // There is no cell to pass, so the empty function must not be called.
    grid.ModifyStyle(0, 0, 0, 0, nullptr);
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_TRUE(grid.ShownRows().empty());
    EXPECT_EQ(grid.ShownIndexOf(0), -1);
    EXPECT_EQ(grid.RowTop(3), 0);
    EXPECT_EQ(grid.ColLeft(3), 0);
    EXPECT_EQ(grid.CurrentText(), "");
}

// Anniversary records as a loader decodes them, in file order: sequence,
// date, name, label, elapsed years, icon number. Three share a date.
const std::vector<std::vector<std::string>> kRecords = {
    {"1", "2015/04/01", "山田 太郎", "誕生日", "3", "1"},
    {"2", "1999/12/31", "佐藤 花子", "結婚記念日", "0", "5"},
    {"3", "2015/04/01", "山田 太郎", "還暦(かんれき) ブルースターサファイア婚式", "60", "2"},
    {"4", "1950/05/05", "佐藤 花子", "誕生日", "12", "1"},
    {"5", "2015/04/01", "鈴木 一郎", "七五三 5歳　男", "7", "1"},
};
constexpr int kLoadCols = 6;
constexpr int kLoadDateCol = 1;

void StartTable(Grid& grid, int rows)
{
    // The count includes the header row. The bulk load starts from 1 row and lets LoadColumns add
    // the rest, while the fill by cells asks for all rows at once.
    grid.Reset(rows, kLoadCols);
    grid.SetFixedRows(1);
    const char* headers[kLoadCols] = {"No", "年月日", "氏名", "記念日", "経過", "IconNo"};
    for (int c = 0; c < kLoadCols; ++c)
        grid.SetText(0, c, headers[c]);
}

// What a loader keeps between loads: the sorted keys and each column's arrays.
struct Loader
{
    // One word per record: the date as a number in the upper 32 bits, the record's index in the
    // lower.
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> scratch;
    // A column fills either texts, with one view per row, or pools and ids, with its distinct
    // texts and one index into them per row; the others stay empty.
    std::vector<std::string_view> texts[kLoadCols];
    std::vector<std::string_view> pools[kLoadCols];
    std::vector<std::uint32_t> ids[kLoadCols];
    GridColumnTexts columns[kLoadCols];

    // Columns 0 and 1 one text per row, the others pooled.
    void Load(Grid& grid, const std::vector<std::vector<std::string>>& records)
    {
        // clear keeps the capacity, here and in the arrays below, so a second load of the same
        // size finds the memory ready.
        keys.clear();
        for (std::uint32_t i = 0; i < records.size(); ++i) {
            const std::string& date = records[i][kLoadDateCol];
            // Read at fixed places, so the date has to be written with leading zeros. "2015/04/01"
            // gives 20150401, which fits in 32 bits.
            const std::uint64_t yyyymmdd = std::stoul(date.substr(0, 4)) * 10000
                + std::stoul(date.substr(5, 2)) * 100 + std::stoul(date.substr(8, 2));
            // The index in the low bits makes each key unique and puts equal dates in file order,
            // so the sort itself need not be stable: records 0, 2 and 4 of kRecords share 20150401
            // and stay in that order.
            keys.push_back(yyyymmdd << 32 | i);
        }
        SortPackedKeys(keys, scratch);
        for (int c = 0; c < kLoadCols; ++c) {
            texts[c].clear();
            pools[c].clear();
            ids[c].clear();
        }
        for (std::uint64_t key : keys) {
            // The mask takes the record's index back out of the key, so the records are visited in
            // date order from here on.
            const auto& record = records[std::size_t(key & 0xFFFFFFFFu)];
            for (int c = 0; c < kLoadCols; ++c) {
                if (c <= kLoadDateCol) {
                    // Stores a view of the record's string, not a copy, so the records must stay
                    // alive and unchanged until LoadColumns has read them.
                    texts[c].push_back(record[std::size_t(c)]);
                    continue;
                }
                // A linear search, which suits columns with few different texts. A new text goes
                // at the end, and insert returns its position because the old iterator may not
                // survive growth. The labels of kRecords, in date order, get the ids 0, 1, 0, 2,
                // 3.
                auto at = std::find(pools[c].begin(), pools[c].end(), record[std::size_t(c)]);
                if (at == pools[c].end())
                    at = pools[c].insert(at, record[std::size_t(c)]);
                ids[c].push_back(std::uint32_t(at - pools[c].begin()));
            }
        }
        // Done once the arrays have stopped growing: a view of a vector taken earlier could point
        // at storage the vector has left.
        for (int c = 0; c < kLoadCols; ++c)
            columns[c] = GridColumnTexts {pools[c], ids[c], texts[c]};
        // The first row is 1, which leaves the header alone.
        grid.LoadColumns(1, int(records.size()), columns);
    }
};

// Copies all texts, header row included, so that two grids, or one grid at two moments, can be
// compared.
std::vector<std::vector<std::string>> AllTexts(const Grid& grid)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid.Rows(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < grid.Cols(); ++c)
            rows.back().emplace_back(grid.Text(r, c));
    }
    return rows;
}

TEST(GridLoad, BulkLoadEqualsCellByCellFillThenSortByDate)
{
    Grid byCell;
    StartTable(byCell, int(kRecords.size()) + 1);
    for (int r = 0; r < int(kRecords.size()); ++r)
        for (int c = 0; c < kLoadCols; ++c)
            byCell.SetText(r + 1, c, kRecords[std::size_t(r)][std::size_t(c)]);
    // The stable sort leaves equal dates in file order, the same order that the packed keys give.
    byCell.Sort(kLoadDateCol, SortOrder::Ascending);

    Grid bulk;
    StartTable(bulk, 1);
    Loader loader;
    loader.Load(bulk, kRecords);
    EXPECT_EQ(AllTexts(bulk), AllTexts(byCell));
    // Oldest first; the three of 2015/04/01 in file order.
    EXPECT_THAT(Column(bulk, 0, 1), ElementsAre("4", "2", "1", "3", "5"));
    EXPECT_EQ(bulk.Text(0, 1), "年月日");
    EXPECT_EQ(bulk.Text(4, 3), "還暦(かんれき) ブルースターサファイア婚式");

    // The loaded table behaves as a filled one: edits, sorts, removals.
    bulk.SetText(1, 2, "高橋 美咲");
    byCell.SetText(1, 2, "高橋 美咲");
    // The same steps run on both grids, so a difference in how loaded and singly set cells are
    // kept would show in the texts.
    for (Grid* grid : {&bulk, &byCell}) {
        grid->Sort(3, SortOrder::Descending);
        grid->RemoveRow(2);
        grid->SetText(grid->Rows() - 1, 1, "2100/01/01");
    }
    EXPECT_EQ(AllTexts(bulk), AllTexts(byCell));
}

// Counts the allocations made while it lives; the test program's operator new reports to it.
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter();
    // Raised by a plain increment, so the measured code has to allocate on one thread only.
    long count = 0;
};
// Null means that nothing is counted. It is set by constant initialisation, so allocations made
// before main, such as those of the static tables, already find it null.
AllocationCounter* g_counter = nullptr;
AllocationCounter::AllocationCounter()
{
    // One counter at a time: a second would take over, and its end would stop the counting for the
    // first as well.
    g_counter = this;
}
AllocationCounter::~AllocationCounter()
{
    g_counter = nullptr;
}

TEST(GridLoad, ReloadOfTheSameSizeAllocatesNothing)
{
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < 3000; ++i) {
        // Names and labels repeat every five records while numbers and dates all differ, so pooled
        // and per-row columns both get real work. 13 and 3000 share no factor, so the dates are
        // distinct and unsorted.
        auto record = kRecords[std::size_t(i) % kRecords.size()];
        record[0] = std::to_string(i + 1);
        record[1] = DateText(i * 13 % 3000);
        records.push_back(record);
    }
    Grid grid;
    StartTable(grid, 1);
    Loader loader;
    long firstAllocations = 0;
    {
        AllocationCounter counter;
        loader.Load(grid, records);
        // Inside the measured block, so memory needed for the list of shown rows is counted as
        // well.
        grid.ShownRows();
        // Copied out before the counter ends. AllTexts and the checks run outside the block, so
        // that their own allocations are not counted.
        firstAllocations = counter.count;
    }
    EXPECT_GT(firstAllocations, 0); // the count works
    std::vector<std::vector<std::string>> first = AllTexts(grid);
    // Leaves a long text and a colour on the loaded rows, which the second load has to discard
    // without allocating and still give the first result.
    grid.SetText(5, 1, "a text longer than a cell holds");
    grid.SetBackColor(1, 0, 3000, 5, Rgb(1, 2, 3));

    long allocations = 0;
    {
        AllocationCounter counter;
        loader.Load(grid, records);
        grid.ShownRows();
        allocations = counter.count;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(AllTexts(grid), first);
    EXPECT_EQ(grid.Style(5, 1), CellStyle {});
}

TEST(GridLoad, HeadersStayAndLoadedRowsStartPlain)
{
    Grid grid;
    grid.Reset(5, 2);
    grid.SetFixedRows(1);
    // Row 1 is the later header: the removal of row 0 below moves it up, and the rows with a
    // colour, a hidden flag and a height of their own become 1 to 3.
    grid.SetText(1, 0, "見出し");
    grid.SetText(1, 1, "2015/04/01 a header text longer than 16 bytes");
    grid.SetBold(1, 0, 1, 0, true);
    grid.SetText(3, 1, "old");
    grid.SetBackColor(2, 0, 4, 1, Rgb(9, 9, 9));
    grid.SetRowHidden(3, true);
    grid.SetRowHeight(4, 50);
    grid.SetColFormat(1, "yyyy/mm/dd");
    // The header row now stands in another row's storage.
    grid.RemoveRow(0);
    Recorder recorder(grid);

    const std::string_view pool[] = {"a", "", "b"};
    // 2, 0 and 1 pick "b", "a" and ""; 7 is past the three pool entries and must read as empty.
    // Five rows are loaded from four ids and two texts, so the rows without an entry are empty
    // too.
    const std::uint32_t ids[] = {2, 0, 7, 1};
    const std::string_view texts[] = {"2020/01/02", "long text past the inline cell"};
    // The third description lies past the grid's two columns and is ignored; Cols stays 2.
    const GridColumnTexts columns[] = {{pool, ids, {}}, {{}, {}, texts}, {{}, {}, texts}};
    // Five rows from row 1 on make six in all; the grid had four after the removal, so this load
    // also grows it.
    grid.LoadColumns(1, 5, columns);

    EXPECT_THAT(recorder.Kinds(), ElementsAre(Kind::Reset));
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.Text(0, 0), "見出し");
    EXPECT_EQ(grid.Text(0, 1), "2015/04/01 a header text longer than 16 bytes");
    EXPECT_EQ(grid.Style(0, 0).bold, 1);
    EXPECT_EQ(grid.Style(0, 0).back, kDefaultColor);
    EXPECT_THAT(Column(grid, 0, 1), ElementsAre("b", "a", "", "", ""));
    EXPECT_THAT(Column(grid, 1, 1),
        ElementsAre("2020/01/02", "long text past the inline cell", "", "", ""));
    for (int r = 1; r < 6; ++r) {
        EXPECT_EQ(grid.Style(r, 0), CellStyle {}) << r;
        EXPECT_EQ(grid.Style(r, 1), CellStyle {}) << r;
        EXPECT_FALSE(grid.RowHidden(r)) << r;
        EXPECT_FALSE(grid.RowHasOwnHeight(r)) << r;
    }
    EXPECT_EQ(grid.ColFormat(1), "yyyy/mm/dd");
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_THAT(grid.ShownRows(), ElementsAre(0, 1, 2, 3, 4, 5));

    // Fewer rows than before, and a first row past the end changes nothing.
    grid.LoadColumns(1, 1, columns);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Text(1, 0), "b");
    // Row 3 is beyond the two rows there are, -1 is before them, and the last call asks for -1
    // rows. None of the three is reported, so the two real loads remain the only changes.
    grid.LoadColumns(3, 1, columns);
    grid.LoadColumns(-1, 1, columns);
    grid.LoadColumns(0, -1, columns);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(recorder.changes.size(), 2u);
}

struct PackedCase
{
    const char* name;
    std::vector<std::uint64_t> keys;
};

class GridPackedKeys : public ::testing::TestWithParam<PackedCase>
{
};

TEST_P(GridPackedKeys, SortLikeStdSort)
{
    std::vector<std::uint64_t> keys = GetParam().keys;
    // std::sort can serve as the reference because equal words cannot be told apart, so stability
    // plays no part.
    std::vector<std::uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    std::vector<std::uint64_t> scratch;
    SortPackedKeys(keys, scratch);
    EXPECT_EQ(keys, expected);
    // Again with the scratch left from the first sort.
    keys = GetParam().keys;
    SortPackedKeys(keys, scratch);
    EXPECT_EQ(keys, expected);
}

std::vector<std::uint64_t> RandomKeys(std::size_t count, std::uint64_t mask, std::uint32_t seed)
{
    // The standard fixes the output of mt19937_64, so a seed gives the same keys on every
    // platform. The mask decides which bits vary.
    std::mt19937_64 random(seed);
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < count; ++i)
        keys.push_back(random() & mask);
    return keys;
}

std::vector<std::uint64_t> DateKeys()
{
    std::vector<std::uint64_t> keys;
    // The upper half runs from 19000101 to at most 21000100 in mixed order and need not be a real
    // date. The cast must come before the shift, since a 32-bit value cannot be shifted by 32. i *
    // 7919 stays below 40 million, so it does not overflow.
    for (std::uint32_t i = 0; i < 5000; ++i)
        keys.push_back(std::uint64_t(19000101 + (i * 7919) % 2000000) << 32 | i);
    return keys;
}

// TopBytesOnly differs in the highest byte alone, and 1 << 63 sets the top bit, which a signed
// comparison would put first. The mask of FewValues leaves two bits at each end, so its 10000 keys
// share at most 16 values and the bytes between are all zero.
INSTANTIATE_TEST_SUITE_P(Cases, GridPackedKeys,
    ::testing::Values(PackedCase {"Empty", {}}, PackedCase {"One", {42}},
        PackedCase {"Reversed", {5, 4, 3, 2, 1}}, PackedCase {"AllEqual", {7, 7, 7, 7}},
        PackedCase {"TopBytesOnly", {3ull << 56, 1ull << 56, 2ull << 56, 1ull << 63}},
        PackedCase {"WholeWords", RandomKeys(10000, ~0ull, 1)},
        PackedCase {"FewValues", RandomKeys(10000, 0x0300000000000003ull, 2)},
        PackedCase {"DatesAndIndices", DateKeys()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace memoran

// Every allocation of the test program passes here, so that a test can count
// them. Each plain form is replaced with its delete, so that no block is
// allocated by one library and freed by another (sanitizers check that).
namespace {

// Reports failure as null: the nothrow forms pass that on as it is, and CountedOrThrow turns it
// into an exception.
void* CountedAllocation(std::size_t size) noexcept
{
    // Nothing here may allocate through operator new, as that would call back into this function.
    if (memoran::g_counter)
        ++memoran::g_counter->count;
    // malloc may return null for size 0, which callers would take for failure; asking for one byte
    // avoids that.
    return std::malloc(size ? size : 1);
}

void* CountedOrThrow(std::size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return CountedOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return CountedOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}

// Counterpart of the malloc in CountedAllocation. free accepts null, so deleting a null pointer
// needs no test, and the counter is not lowered: it counts allocations, not live blocks.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

// The size is not needed, since free works from the pointer alone. Compilers may call this form
// when they know the size, so it is replaced along with the unsized one.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// Called when a constructor throws inside a nothrow new expression; ordinary delete expressions
// use the forms above.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
