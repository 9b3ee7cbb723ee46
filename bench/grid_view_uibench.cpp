/*
 * Times a grid of 150,000 data rows under a GridView: opening, resetting, sorting, hiding rows,
 * paging and fitting columns. The floors do comparable work on a plain QTableView with a trivial
 * model, or on the grid alone, so the gap between the two is the view's cost. All the grid
 * benchmarks share one static grid, and changes such as the sort order stay in it for those that
 * run later. Views are set up before the timed loop except in the opening pair, where making and
 * destroying the view is itself measured.
 */
#include "ui/grid_view.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;

namespace {

constexpr int kRows = 150'000;
constexpr int kCols = 6;
constexpr QSize kViewSize(900, 600);

const char* const kLabels[]
    = {"誕生日", "七五三", "還暦", "一周忌", "三回忌", "結婚記念日", "成人式"};

// The anniversary list at the size of a large family: a header row, a sequence
// column, date, name, label, elapsed years and a hidden icon number.
Grid& ListGrid()
{
    static Grid grid;
    static bool filled = false;
    // The fill runs once per process; later calls get the grid as the last benchmark left it, not
    // a fresh one.
    if (!filled) {
        filled = true;
        grid.BeginUpdate();
        // Row 0 holds the titles, so data rows run from 1 to kRows inclusive.
        grid.Reset(kRows + 1, kCols);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        grid.SetDefaultRowHeight(400);
        grid.SetRowHeight(0, 350);
        const char* headers[] = {"", "日付", "名前", "イベント", "経過年", "IconNo"};
        for (int c = 0; c < kCols; ++c)
            grid.SetText(0, c, headers[c]);
        for (int r = 1; r <= kRows; ++r) {
            // Remainders keep the data the same on every run, and days stop at 28 so that every
            // month has them. Row 1 becomes 1951/02/02, 山田 花子1, 七五三, 1 year, icon 2. Names repeat
            // after 1,000 rows, so a sort by name meets 150 rows of each.
            const int year = 1950 + r % 90;
            const int month = 1 + r % 12;
            const int day = 1 + r % 28;
            char date[16];
            std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, month, day);
            grid.SetText(r, 0, std::to_string(r));
            grid.SetText(r, 1, date);
            grid.SetText(r, 2, "山田 花子" + std::to_string(r % 1000));
            grid.SetText(r, 3, kLabels[r % 7]);
            grid.SetText(r, 4, std::to_string(r % 100));
            grid.SetText(r, 5, std::to_string(1 + r % 20));
        }
        grid.SetColWidth(0, 800);
        for (int c = 1; c < kCols; ++c)
            grid.SetColWidth(c, 1800);
        grid.SetColHidden(5, true);
        grid.EndUpdate();
    }
    return grid;
}

// The floor: a model that only formats numbers, with no Grid behind it.
class TrivialModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& = {}) const override { return kRows; }
    int columnCount(const QModelIndex& = {}) const override { return kCols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // A different number for each cell: row 2, column 3 gives 2 * 6 + 3 = 15.
        return QString::number(index.row() * kCols + index.column());
    }
    // Qt makes beginResetModel and endResetModel protected, so this lets a benchmark fire a reset
    // from outside; no data changes.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
};

void ScrollToBottomAndPaint(QTableView& view)
{
    // Pending show and layout events run first, since the scroll bar's maximum may be out of date
    // until they have.
    QCoreApplication::processEvents();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // repaint() draws before it returns, so the drawing falls inside the timed loop; update()
    // would only queue it.
    view.viewport()->repaint();
}

void BM_OpenGridView(benchmark::State& state)
{
    Grid& grid = ListGrid();
    for (auto _ : state) {
        GridView view(&grid);
        view.resize(kViewSize);
        view.show();
        ScrollToBottomAndPaint(view);
    }
}
BENCHMARK(BM_OpenGridView)->Unit(benchmark::kMillisecond);

void BM_OpenTrivialModelFloor(benchmark::State& state)
{
    TrivialModel model;
    for (auto _ : state) {
        QTableView view;
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setMinimumSectionSize(0);
        view.verticalHeader()->setDefaultSectionSize(27);
        view.setModel(&model);
        view.resize(kViewSize);
        view.show();
        ScrollToBottomAndPaint(view);
    }
}
BENCHMARK(BM_OpenTrivialModelFloor)->Unit(benchmark::kMillisecond);

void BM_ResetAndPaint(benchmark::State& state)
{
    Grid& grid = ListGrid();
    GridView view(&grid);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        grid.BeginUpdate();
        // Flips between two widths so that each round makes a real change.
        grid.SetColWidth(1, grid.ColWidth(1) == 1800 ? 1815 : 1800);
        grid.EndUpdate();
        ScrollToBottomAndPaint(view);
    }
}
BENCHMARK(BM_ResetAndPaint)->Unit(benchmark::kMillisecond);

void BM_ResetTrivialModelFloor(benchmark::State& state)
{
    TrivialModel model;
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model.Reset();
        ScrollToBottomAndPaint(view);
    }
}
BENCHMARK(BM_ResetTrivialModelFloor)->Unit(benchmark::kMillisecond);

void BM_SortWithView(benchmark::State& state)
{
    Grid& grid = ListGrid();
    GridView view(&grid);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    bool ascending = false;
    for (auto _ : state) {
        // Flipped before use: the first sort is ascending, and each later one asks for the
        // opposite of the order just made.
        ascending = !ascending;
        grid.Sort(2, ascending ? SortOrder::Ascending : SortOrder::Descending);
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SortWithView)->Unit(benchmark::kMillisecond);

void BM_SortGridOnlyFloor(benchmark::State& state)
{
    Grid& grid = ListGrid();
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        grid.Sort(2, ascending ? SortOrder::Ascending : SortOrder::Descending);
    }
}
BENCHMARK(BM_SortGridOnlyFloor)->Unit(benchmark::kMillisecond);

// A keyword narrowing that hides half the rows, then the reset that shows them all.
void HideHalfThenShowAll(Grid& grid)
{
    // Rows labelled 還暦 or 三回忌, places 2 and 4 of kLabels, stay shown: 42,858 of the 150,000, with
    // 107,142 hidden. Nothing here shows rows again; the callers do that with
    // SetAllRowsHidden(false), without which the next round would start with these rows already
    // hidden.
    grid.BeginUpdate();
    for (int r = 1; r <= kRows; ++r)
        if (grid.Text(r, 3) != "還暦" && grid.Text(r, 3) != "三回忌")
            grid.SetRowHidden(r, true);
    grid.EndUpdate();
}

void BM_HideRowsWithView(benchmark::State& state)
{
    Grid& grid = ListGrid();
    GridView view(&grid);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        HideHalfThenShowAll(grid);
        view.viewport()->repaint();
        grid.SetAllRowsHidden(false);
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_HideRowsWithView)->Unit(benchmark::kMillisecond);

void BM_HideRowsGridOnlyFloor(benchmark::State& state)
{
    Grid& grid = ListGrid();
    for (auto _ : state) {
        HideHalfThenShowAll(grid);
        // Asking for the shown rows after each change counts the work of producing them, which a
        // view would otherwise cause.
        benchmark::DoNotOptimize(grid.ShownRows().size());
        grid.SetAllRowsHidden(false);
        benchmark::DoNotOptimize(grid.ShownRows().size());
    }
}
BENCHMARK(BM_HideRowsGridOnlyFloor)->Unit(benchmark::kMillisecond);

void BM_ScrollPagesGridView(benchmark::State& state)
{
    Grid& grid = ListGrid();
    GridView view(&grid);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        // Moves a page at a time and returns to the top when the next step would pass the end.
        // With a maximum of 100 and a page of 30 the values run 0, 30, 60, 90, 0.
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollPagesGridView)->Unit(benchmark::kMicrosecond);

void BM_ScrollPagesTrivialModelFloor(benchmark::State& state)
{
    TrivialModel model;
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollPagesTrivialModelFloor)->Unit(benchmark::kMicrosecond);

void BM_FitColumnWidths(benchmark::State& state)
{
    Grid& grid = ListGrid();
    // No show() here, so the time holds the fitting without any painting.
    GridView view(&grid);
    for (auto _ : state)
        view.FitColumnWidths(100);
}
BENCHMARK(BM_FitColumnWidths)->Unit(benchmark::kMillisecond);

// The floor: one pass over the same cells reading every text and look.
void BM_ReadAllCellsFloor(benchmark::State& state)
{
    Grid& grid = ListGrid();
    for (auto _ : state) {
        // Every byte goes into the sum, so the compiler cannot skip a read. kCols - 1 leaves out
        // the last column, the hidden icon number.
        std::size_t sum = 0;
        for (int row : grid.ShownRows())
            for (int col = 0; col < kCols - 1; ++col) {
                std::string_view text = grid.Text(row, col);
                sum += text.size() + std::size_t(grid.Style(row, col).picture);
                for (char c : text)
                    sum += static_cast<unsigned char>(c);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadAllCellsFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin as it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ListGrid();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so anything left over is unknown and ends
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
