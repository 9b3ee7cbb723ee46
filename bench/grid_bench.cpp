#include "core/grid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using memoran::Grid;
using memoran::SortOrder;

// The size of a large anniversary table: one header row and six columns.
constexpr int kDataRows = 150000;
constexpr int kCols = 6;
constexpr int kDateCol = 1;
constexpr int kShuffleCol = 5;

const char* const kLabels[] = {"誕生日", "還暦", "結婚記念日", "一周忌", "七五三", "成人式"};
const char* const kNames[] = {"山田 太郎", "佐藤 花子", "鈴木 一郎", "高橋 美咲"};

struct Row
{
    std::string cells[kCols];
};

// Texts as the anniversary table holds them, the same every run.
std::vector<Row> MakeRows()
{
    std::mt19937 random(20150401);
    std::vector<Row> rows(kDataRows);
    for (int i = 0; i < kDataRows; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1900 + int(random() % 200),
            1 + int(random() % 12), 1 + int(random() % 28));
        Row& row = rows[std::size_t(i)];
        row.cells[0] = std::to_string(i + 1);
        row.cells[1] = date;
        row.cells[2] = kNames[random() % 4];
        row.cells[3] = kLabels[random() % 6];
        row.cells[4] = std::to_string(random() % 120);
        row.cells[5] = std::to_string(random());
    }
    return rows;
}

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

void Fill(Grid& grid)
{
    const auto& rows = Rows();
    grid.BeginUpdate();
    grid.Reset(kDataRows + 1, kCols);
    grid.SetFixedRows(1);
    for (int r = 0; r < kDataRows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetText(r + 1, c, rows[std::size_t(r)].cells[c]);
    grid.EndUpdate();
}

void BM_GridFill(benchmark::State& state)
{
    Rows();
    Grid grid;
    for (auto _ : state) {
        Fill(grid);
        benchmark::DoNotOptimize(grid.Text(kDataRows, kCols - 1).data());
    }
}
BENCHMARK(BM_GridFill)->Unit(benchmark::kMillisecond);

void BM_FloorFillStrings(benchmark::State& state)
{
    const auto& rows = Rows();
    std::vector<std::string> texts;
    for (auto _ : state) {
        texts.assign(std::size_t(kDataRows + 1) * kCols, std::string());
        for (int r = 0; r < kDataRows; ++r)
            for (int c = 0; c < kCols; ++c)
                texts[std::size_t(r + 1) * kCols + std::size_t(c)] = rows[std::size_t(r)].cells[c];
        benchmark::DoNotOptimize(texts.back().data());
    }
}
BENCHMARK(BM_FloorFillStrings)->Unit(benchmark::kMillisecond);

void BM_GridSortByDate(benchmark::State& state)
{
    Grid grid;
    Fill(grid);
    for (auto _ : state) {
        state.PauseTiming();
        grid.Sort(kShuffleCol, SortOrder::Ascending);
        state.ResumeTiming();
        grid.Sort(kDateCol, SortOrder::Ascending);
        benchmark::DoNotOptimize(grid.Text(1, kDateCol).data());
    }
}
BENCHMARK(BM_GridSortByDate)->Unit(benchmark::kMillisecond);

void BM_FloorStableSortDates(benchmark::State& state)
{
    std::vector<std::string> dates;
    for (const auto& row : Rows())
        dates.push_back(row.cells[kDateCol]);
    std::vector<std::string> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = dates;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.front().data());
    }
}
BENCHMARK(BM_FloorStableSortDates)->Unit(benchmark::kMillisecond);

void BM_GridHideEveryOtherRow(benchmark::State& state)
{
    Grid grid;
    Fill(grid);
    for (auto _ : state) {
        state.PauseTiming();
        grid.SetAllRowsHidden(false);
        grid.ShownRows();
        state.ResumeTiming();
        grid.BeginUpdate();
        for (int r = 1; r <= kDataRows; r += 2)
            grid.SetRowHidden(r, true);
        grid.EndUpdate();
        benchmark::DoNotOptimize(grid.ShownRows().size());
    }
}
BENCHMARK(BM_GridHideEveryOtherRow)->Unit(benchmark::kMillisecond);

void BM_GridShowAllRows(benchmark::State& state)
{
    Grid grid;
    Fill(grid);
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= kDataRows; r += 2)
            grid.SetRowHidden(r, true);
        grid.ShownRows();
        state.ResumeTiming();
        grid.SetAllRowsHidden(false);
        benchmark::DoNotOptimize(grid.ShownRows().size());
    }
}
BENCHMARK(BM_GridShowAllRows)->Unit(benchmark::kMillisecond);

// The same work on a bare array of flags: set half of them, then list the rest.
void BM_FloorHideAndList(benchmark::State& state)
{
    std::vector<char> hidden(kDataRows + 1, 0);
    std::vector<int> shown;
    for (auto _ : state) {
        std::fill(hidden.begin(), hidden.end(), 0);
        for (int r = 1; r <= kDataRows; r += 2)
            hidden[std::size_t(r)] = 1;
        shown.clear();
        for (int r = 0; r <= kDataRows; ++r)
            if (!hidden[std::size_t(r)])
                shown.push_back(r);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_FloorHideAndList)->Unit(benchmark::kMillisecond);

void BM_GridShownIndexOf(benchmark::State& state)
{
    Grid grid;
    Fill(grid);
    for (int r = 1; r <= kDataRows; r += 2)
        grid.SetRowHidden(r, true);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.ShownIndexOf(row));
        row = (row + 7919) % (kDataRows + 1);
    }
}
BENCHMARK(BM_GridShownIndexOf);

} // namespace

BENCHMARK_MAIN();
