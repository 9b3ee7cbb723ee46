#include "bench/bench_files.h"
#include "export/list_export.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"
#include "export/workbook_writer.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace memoran {
namespace {

// A large family's list: 142,000 shown occasions.
constexpr int kRows = 142000;

struct Fixture
{
    Fixture()
    {
        path = MakeBenchFolder() + "list.xls";
        const char* const names[] = {"佐藤　花子", "鈴木　一郎", "高橋　美咲", "田中　翔太"};
        const char* const labels[] = {"誕生日", "結婚記念日", "一周忌", "還暦", "入学", "成人式"};
        list.Reset(kRows + 1, kDbColCount);
        list.SetFixedRows(1);
        list.SetFixedCols(1);
        list.SetColFormat(kDbColDate, kDateFormat);
        for (int r = 1; r <= kRows; ++r) {
            char date[16];
            std::snprintf(
                date, sizeof date, "%04d/%02d/%02d", 1950 + r % 120, 1 + r % 12, 1 + (r * 7) % 28);
            list.SetText(r, kDbColRow, std::to_string(r));
            list.SetText(r, kDbColDate, date);
            list.SetText(r, kDbColName, names[(r / 142) % 4] + std::to_string(r / 142));
            list.SetText(r, kDbColLabel, labels[r % 6]);
            list.SetText(r, kDbColElapsed, std::to_string(r % 142));
            list.SetText(r, kDbColIconNumber, "3");
        }
        table = ShownRowsForExport(list);
    }
    ~Fixture() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }

    std::string path;
    Grid list;
    ExportTable table;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The floor: the workbook of the same table written alone.
void BM_SaveTableAsWorkbook(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        if (!SaveTableAsWorkbook(f.path, f.table, kListExportSheetName).ok())
            std::abort();
    }
}
BENCHMARK(BM_SaveTableAsWorkbook)->Unit(benchmark::kMillisecond);

// What the export does between its two questions: the copy of the shown
// rows, then the save. Aim: at most twice the floor.
void BM_ListExport(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        const ExportTable table = ShownRowsForExport(f.list);
        if (!SaveTableAsWorkbook(f.path, table, kListExportSheetName).ok())
            std::abort();
    }
}
BENCHMARK(BM_ListExport)->Unit(benchmark::kMillisecond);

void BM_ShownRowsForExport(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShownRowsForExport(f.list));
}
BENCHMARK(BM_ShownRowsForExport)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
