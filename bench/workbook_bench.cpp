#include "bench/bench_files.h"
#include "export/workbook_writer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace memoran {
namespace {

// The list export of a large family: 142,000 occasions in four columns.
constexpr std::size_t kRows = 142000;

ExportTable LargeList()
{
    const char* const surnames[]
        = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤", "吉田",
            "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"};
    const char* const given[] = {"花子", "一郎", "美咲", "翔太", "陽菜", "大輝", "結衣", "蓮"};
    const char* const kinds[] = {"誕生日", "結婚記念日", "一周忌", "還暦", "入学", "成人式"};
    ExportTable table {{"日付", "氏名", "記念日", "経過"}};
    table.reserve(kRows + 1);
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::size_t person = i / 142;
        char date[16];
        std::snprintf(
            date, sizeof date, "%04zu/%02zu/%02zu", 1950 + i % 120, 1 + i % 12, 1 + (i * 7) % 28);
        table.push_back({date,
            std::string(surnames[person % 20]) + "　" + given[(person / 20) % 8]
                + std::to_string(person),
            kinds[i % 6], std::to_string(i % 142)});
    }
    return table;
}

struct Fixture
{
    Fixture()
    {
        folder = MakeBenchFolder();
        table = LargeList();
        if (!ComposeWorkbook(table, "記念日出力", &bytes).ok())
            std::abort();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    std::string folder;
    ExportTable table;
    std::string bytes;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The floor: one plain write() of the workbook's bytes.
void BM_PlainWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        WriteOnce(f.folder + "floor.xls", f.bytes, false);
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

// The workbook composed in memory and written with the same plain write():
// SaveTableAsWorkbook without its fsyncs, set beside the floor above.
void BM_ComposeAndPlainWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    std::string bytes;
    for (auto _ : state) {
        if (!ComposeWorkbook(f.table, "記念日出力", &bytes).ok())
            state.SkipWithError("compose failed");
        WriteOnce(f.folder + "composed.xls", bytes, false);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

// The atomic writer always fsyncs the file and its folder, so the real call is
// set beside write() plus fsync.
void BM_PlainWriteFsync(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        WriteOnce(f.folder + "floor.xls", f.bytes, true);
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_SaveTableAsWorkbook(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        if (!SaveTableAsWorkbook(f.folder + "◆記念日検索出力.xls", f.table, "記念日出力").ok())
            state.SkipWithError("save failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeAndPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTableAsWorkbook)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
