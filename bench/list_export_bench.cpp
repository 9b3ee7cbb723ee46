/*
 * Times saving a list of 142,000 occasions as a workbook, whole and in part. One shared fixture
 * builds the occasions, the list over them and a ready table of the list's texts. The floor saves
 * that table, while the export starts from the list and has to make the cells as well. The fixture
 * is built before the timed loops and deletes its folder at exit.
 */
#include "bench/bench_files.h"
#include "export/list_export.h"

#include "calc/list_rows.h"
#include "calc/table_columns.h"
#include "export/workbook_writer.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <deque>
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
        for (int r = 1; r <= kRows; ++r) {
            const std::string name = names[(r / 142) % 4] + std::to_string(r / 142);
            // The date is packed into one integer: r = 1 gives 1951 * 10000 + 2 * 100 + 8 =
            // 19510208.
            occasions.AddGenerated((1950 + r % 120) * 10000 + (1 + r % 12) * 100 + 1 + (r * 7) % 28,
                occasions.texts.Intern(name), occasions.texts.Intern(labels[r % 6]), r % 142, 3);
        }
        occasions.SortByDate();
        list.Reset(&occasions);
        table.push_back({"記念日", "氏名", "区分", "経過年"});
        std::string buffer;
        for (int place : list.Shown()) {
            // The row owns copies of the texts, so one buffer can serve every cell.
            std::vector<std::string> row;
            for (int col = kDbColDate; col <= kDbColElapsed; ++col)
                row.emplace_back(list.Text(place, col, buffer));
            table.push_back(std::move(row));
        }
    }
    // Deletes the file's parent, so MakeBenchFolder must return a path ending in a slash;
    // otherwise the folder above would go.
    ~Fixture() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }

    std::string path;
    OccasionTable occasions;
    ListRows list;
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
        // Stops the run, so that a quick failure is not taken for a fast save.
        if (!SaveTableAsWorkbook(f.path, f.table, kListExportSheetName).ok())
            std::abort();
    }
}
BENCHMARK(BM_SaveTableAsWorkbook)->Unit(benchmark::kMillisecond);

// What the export does between its two questions: the shown places as
// cells of the pool's texts, then the save.
void BM_ListExport(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        if (!SaveListWorkbook(f.path, f.list).ok())
            std::abort();
    }
}
BENCHMARK(BM_ListExport)->Unit(benchmark::kMillisecond);

void BM_ListExportCells(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        // Made anew each round, so texts kept by one round do not pile up in the next.
        std::deque<std::string> kept;
        benchmark::DoNotOptimize(ListExportCells(f.list, &kept).cells.data());
    }
}
BENCHMARK(BM_ListExportCells)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
