/*
 * Measures the grid that holds the anniversary table: its memory, filling, sorting, hiding and
 * showing rows, index lookup and bulk loading of columns, along with the packed-key sort. Most
 * operations have a floor that does similar work on bare vectors. All data comes from one set of
 * rows made from a fixed seed and kept for the whole process; the loading and key benchmarks use
 * its first 142,000 rows. Steps that would distort a timing, such as undoing a sort, run before
 * the loop or while the timer is paused.
 */
#include "core/grid.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using memoran::Grid;
using memoran::GridColumnTexts;
using memoran::SortOrder;

// The size of a large anniversary table: one header row and six columns.
constexpr int kDataRows = 150000;
constexpr int kCols = 6;
constexpr int kDateCol = 1;
// Holds random numbers, so sorting by it breaks up the date order before a timed sort.
constexpr int kShuffleCol = 5;
// A large family's anniversary table: 1,000 registrations.
constexpr int kFamilyRows = 142000;

const char* const kLabels[] = {"誕生日", "還暦", "結婚記念日", "一周忌", "七五三", "成人式"};
const char* const kNames[] = {"山田 太郎", "佐藤 花子", "鈴木 一郎", "高橋 美咲"};

struct Row
{
    std::string cells[kCols];
};

// Texts as the anniversary table holds them, the same every run.
std::vector<Row> MakeRows()
{
    // The fixed seed makes the texts repeat from run to run, so timings can be compared.
    std::mt19937 random(20150401);
    std::vector<Row> rows(kDataRows);
    for (int i = 0; i < kDataRows; ++i) {
        char date[16];
        // Years run from 1900 to 2099. The zero-padded form makes plain text order the same as
        // date order, which the string floor relies on.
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

// Built on the first call and kept until the process ends, so string views into these rows stay
// valid. Benchmarks call it ahead of their timed part to keep the building out of the measurement.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

// Row 0 is left as the empty fixed header, so data row r goes to grid row r + 1.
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

// Heap bytes in use, and resident bytes of the process.
struct MemoryUse
{
    double heap;
    double resident;
};

MemoryUse CurrentMemory()
{
    // uordblks counts bytes in use from the arenas and hblkhd those in separately mapped blocks.
    // Large allocations are usually of the second kind, so both are needed.
    struct mallinfo2 info = mallinfo2();
    long pages = 0;
    long resident = 0;
    // The second number in statm is the resident size in pages, hence the factor of the page size.
    // If the file cannot be read, resident stays 0.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return {double(info.uordblks + info.hblkhd), double(resident) * double(sysconf(_SC_PAGESIZE))};
}

// Memory of a filled table, run first so that no freed memory of another
// benchmark is reused. The floor is the bytes of the texts themselves.
void BM_GridResidentMemory(benchmark::State& state)
{
    // Makes the source rows before the first memory reading, so they do not count as memory of the
    // grid.
    const auto& rows = Rows();
    double textBytes = 0;
    for (int r = 0; r < kFamilyRows; ++r)
        for (int c = 0; c < kCols; ++c)
            textBytes += double(rows[std::size_t(r)].cells[c].size());
    MemoryUse grown {};
    for (auto _ : state) {
        MemoryUse before = CurrentMemory();
        auto grid = std::make_unique<Grid>();
        grid->BeginUpdate();
        grid->Reset(kFamilyRows + 1, kCols);
        grid->SetFixedRows(1);
        for (int r = 0; r < kFamilyRows; ++r)
            for (int c = 0; c < kCols; ++c)
                grid->SetText(r + 1, c, rows[std::size_t(r)].cells[c]);
        grid->EndUpdate();
        // Asked for before the second reading, so that anything the grid keeps for its list of
        // shown rows is counted too.
        grid->ShownRows();
        MemoryUse after = CurrentMemory();
        // The grid is still alive here; it is freed only at the end of the iteration.
        grown = {after.heap - before.heap, after.resident - before.resident};
        benchmark::DoNotOptimize(grid->Text(kFamilyRows, 1).data());
    }
    state.counters["heap_MB"] = grown.heap / 1e6;
    state.counters["resident_MB"] = grown.resident / 1e6;
    state.counters["floor_text_MB"] = textBytes / 1e6;
}
// One iteration only: a second would reuse memory freed by the first and show too little growth.
BENCHMARK(BM_GridResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GridFill(benchmark::State& state)
{
    Rows();
    Grid grid;
    for (auto _ : state) {
        // The grid lives outside the loop, so after the first iteration it is refilled at a size
        // it has already held.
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
        // One flat vector in row order, with a header row as in the grid: data row 0, column 2
        // goes to index 1 * 6 + 2 = 8.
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
        // Without this, the second and later iterations would sort rows that are already in date
        // order.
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
        // Puts the unsorted dates back, for the same reason as the shuffle in the grid benchmark.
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
        // Brings the list of shown rows up to date while the timer is paused, so the timed part
        // starts from a settled grid.
        grid.ShownRows();
        state.ResumeTiming();
        grid.BeginUpdate();
        // Hides rows 1, 3 and so on up to 149999, which is 75,000 rows; the header row 0 stays
        // shown.
        for (int r = 1; r <= kDataRows; r += 2)
            grid.SetRowHidden(r, true);
        grid.EndUpdate();
        // Inside the timed part on purpose: the cost of hiding includes getting the new list of
        // shown rows.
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
        // Settles the half-hidden state before the timer resumes, so only the way back to all rows
        // is measured.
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
        // Starts at the header, so 75,001 of the 150,001 rows are listed.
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
        // 7919 is prime and does not divide 150,001, so the walk reaches every row, shown or
        // hidden, before it repeats. Its long strides keep successive lookups apart: after 142542
        // comes 460.
        row = (row + 7919) % (kDataRows + 1);
    }
}
BENCHMARK(BM_GridShownIndexOf);

// A loader's columns for the family table, built once: the sequence number and
// date one text per row, the others pooled (names, labels, years, icon numbers).
struct FamilyColumns
{
    // Filled for the columns that are not pooled, one view per row; empty for the others.
    std::vector<std::string_view> texts[kCols];
    // The distinct texts of a pooled column, in the order they first appear.
    std::vector<std::string_view> pools[kCols];
    // For a pooled column, each row's position in its pool.
    std::vector<std::uint32_t> ids[kCols];
    GridColumnTexts columns[kCols];
};

// True for columns 2, 3 and 4, whose texts come from small sets. The sequence number, date and
// random number are stored row by row.
bool PooledColumn(int col)
{
    return col >= 2 && col != kShuffleCol;
}

const FamilyColumns& Family()
{
    static const FamilyColumns family = [] {
        FamilyColumns f;
        const auto& rows = Rows();
        for (int c = 0; c < kCols; ++c) {
            for (int r = 0; r < kFamilyRows; ++r) {
                std::string_view text = rows[std::size_t(r)].cells[c];
                if (!PooledColumn(c)) {
                    f.texts[c].push_back(text);
                    continue;
                }
                // A linear search is enough, as the largest pool has at most 120 texts, and this
                // runs once, untimed.
                auto at = std::find(f.pools[c].begin(), f.pools[c].end(), text);
                // insert returns an iterator to the new element, so the position taken below is
                // right even if the vector has moved its storage.
                if (at == f.pools[c].end())
                    at = f.pools[c].insert(at, text);
                f.ids[c].push_back(std::uint32_t(at - f.pools[c].begin()));
            }
            f.columns[c] = GridColumnTexts {f.pools[c], f.ids[c], f.texts[c]};
        }
        return f;
    }();
    return family;
}

// A reload: the grid has held a table of the same size, so its memory is reused.
void BM_GridLoadColumns(benchmark::State& state)
{
    const FamilyColumns& family = Family();
    Grid grid;
    grid.Reset(1, kCols);
    grid.SetFixedRows(1);
    // An untimed first load, so that the timed ones find a grid that already holds a table of this
    // size.
    grid.LoadColumns(1, kFamilyRows, family.columns);
    for (auto _ : state) {
        grid.LoadColumns(1, kFamilyRows, family.columns);
        benchmark::DoNotOptimize(grid.Text(kFamilyRows, 1).data());
    }
}
BENCHMARK(BM_GridLoadColumns)->Unit(benchmark::kMillisecond);

// The floor: the same cells copied into blocks allocated before, 4-byte ids
// for the pooled columns and 12-byte cells for the others.
void BM_FloorCopyColumns(benchmark::State& state)
{
    const FamilyColumns& family = Family();
    // Eleven chars and a one-byte size need no padding, which gives the 12 bytes per cell.
    struct Cell
    {
        char bytes[11];
        std::uint8_t size;
    };
    std::vector<std::uint32_t> ids[kCols];
    std::vector<Cell> cells[kCols];
    for (int c = 0; c < kCols; ++c) {
        ids[c].resize(kFamilyRows);
        cells[c].resize(kFamilyRows);
    }
    for (auto _ : state) {
        for (int c = 0; c < kCols; ++c) {
            if (PooledColumn(c)) {
                std::copy(family.ids[c].begin(), family.ids[c].end(), ids[c].begin());
                continue;
            }
            for (int r = 0; r < kFamilyRows; ++r) {
                std::string_view text = family.texts[c][std::size_t(r)];
                Cell& cell = cells[c][std::size_t(r)];
                // The limit guards the 11-byte array. Dates are 10 bytes and the numbers in these
                // columns at most 10 digits, so nothing is cut with this data.
                cell.size = std::uint8_t(std::min<std::size_t>(text.size(), 11));
                std::memcpy(cell.bytes, text.data(), cell.size);
            }
        }
        benchmark::DoNotOptimize(cells[1].back().bytes);
        benchmark::DoNotOptimize(ids[2].back());
    }
}
BENCHMARK(BM_FloorCopyColumns)->Unit(benchmark::kMillisecond);

// A loader's keys: date as yyyymmdd above the record's index.
std::vector<std::uint64_t> FamilyKeys()
{
    std::vector<std::uint64_t> keys;
    const auto& rows = Rows();
    for (std::uint32_t i = 0; i < std::uint32_t(kFamilyRows); ++i) {
        const std::string& date = rows[i].cells[kDateCol];
        // Reads the digits at 0, 5 and 8, stepping over the slashes: 2035/06/15 becomes 20350615.
        std::uint64_t yyyymmdd = std::stoul(date.substr(0, 4)) * 10000
            + std::stoul(date.substr(5, 2)) * 100 + std::stoul(date.substr(8, 2));
        // The date in the upper half decides the order and the index in the lower half breaks
        // ties, so equal dates keep record order and no two keys are equal.
        keys.push_back(yyyymmdd << 32 | i);
    }
    return keys;
}

void BM_SortPackedKeys(benchmark::State& state)
{
    const std::vector<std::uint64_t> keys = FamilyKeys();
    std::vector<std::uint64_t> work = keys;
    // Kept outside the loop, so storage it gains in one iteration is there for the next.
    std::vector<std::uint64_t> scratch;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run needs the unsorted keys again. The sizes match, so the copy can reuse the
        // memory.
        work = keys;
        state.ResumeTiming();
        memoran::SortPackedKeys(work, scratch);
        benchmark::DoNotOptimize(work.front());
    }
}
BENCHMARK(BM_SortPackedKeys)->Unit(benchmark::kMillisecond);

// The comparison sort a loader would otherwise use on the same keys.
void BM_FloorStdSortKeys(benchmark::State& state)
{
    const std::vector<std::uint64_t> keys = FamilyKeys();
    std::vector<std::uint64_t> work = keys;
    for (auto _ : state) {
        state.PauseTiming();
        work = keys;
        state.ResumeTiming();
        // std::sort is not stable, but with no equal keys there is only one possible result.
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.front());
    }
}
BENCHMARK(BM_FloorStdSortKeys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
