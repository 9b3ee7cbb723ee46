// The registration screen's save and row delete over a large family, without
// their boxes, beside the floor of one plain write() of the database bytes.
#include "bench/bench_files.h"
#include "calc/holiday_table.h"
#include "calc/month_fill.h"
#include "calc/registration_rules.h"
#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/field_text.h"
#include "store/master_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace memoran {
namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

// 1,000 birthdays, 142 occasions each.
constexpr int kRegistrations = 1000;
constexpr int kDeletedRecord = 3;

const char* const kSurnames[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村",
    "小林", "加藤", "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"};
const char* const kGivenNames[]
    = {"太郎", "花子", "一郎", "美咲", "健太", "陽菜", "大輔", "結衣", "翔太", "さくら", "拓也",
        "愛子", "直樹", "由美", "和也", "恵子", "浩二", "真由美", "誠", "明美"};

MasterData g_master;
AnniversaryDb g_db;

// The table as the user left it before pressing "保存".
void FillRegistrations(Grid& table)
{
    SetUpMasterTable(&table);
    table.BeginUpdate();
    table.SetRows(kRegistrations + 5 + 1);
    for (int i = 0; i < kRegistrations; ++i) {
        const int r = i + 1;
        char date[16];
        std::snprintf(
            date, sizeof date, "%04d/%02d/%02d", 1930 + i % 90, 1 + i % 12, 1 + i * 7 % 28);
        table.SetText(r, kMasterColCategory, "誕生日");
        table.SetText(r, kMasterColName, std::string(kSurnames[i % 20]) + kGivenNames[i / 20 % 20]);
        table.SetText(r, kMasterColDate, date);
        table.SetText(r, kMasterColFrequency, "自動計算");
        table.SetText(r, kMasterColIconNumber, std::to_string(1 + i % 20));
    }
    table.EndUpdate();
}

struct Fixture
{
    std::string folder;
    std::string bytes; // the database file
    std::string floorPath;

    Fixture()
    {
        folder = MakeBenchFolder();
        g_data = DataFolderAt(folder);
        MakeFolderPath(g_data.cabinet);
        BuildHolidayTable();
        FillRegistrations(g_master.table);
        // As the program holds them: the list fills its text table when it
        // is shown, the calendar reads the occasions.
        g_db.tableOnDemand = true;
        if (!SaveMasterFile(MasterFilePath(g_data), &g_master).ok()
            || !WriteAnniversaryDb(DbFilePath(g_data), g_master, &g_db).ok()
            || ReadWholeFile(DbFilePath(g_data), &bytes).code != 0) {
            std::fprintf(stderr, "registration_bench: cannot build the files\n");
            std::exit(1);
        }
        floorPath = g_data.cabinet + "floor.dat";
        std::fprintf(
            stderr, "registration_bench: %d occasions, %zu bytes\n", g_db.dbCount, bytes.size());
    }

    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void FillMonth()
{
    auto fill = ComputeMonthFill(2026, 12, MakeDate(2026, 12, 18), g_db.occasions);
    benchmark::DoNotOptimize(fill);
}

void PlainWrite(benchmark::State& state, bool sync)
{
    Fixture& f = Data();
    for (auto _ : state)
        WriteOnce(f.floorPath, f.bytes, sync);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

void BM_FloorPlainWrite(benchmark::State& state)
{
    PlainWrite(state, false);
}

// The atomic writer always syncs its file; this is its floor.
void BM_FloorPlainWriteFsync(benchmark::State& state)
{
    PlainWrite(state, true);
}

void BM_SaveChecks(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        SaveCheck check = CheckForSave(g_master.table, UnstorableCharacters);
        benchmark::DoNotOptimize(check);
    }
}

// "保存" after its question: checks, master, generation, database, the
// occasions sorted, the month filled.
void BM_SavePath(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        SaveCheck check = CheckForSave(g_master.table, UnstorableCharacters);
        if (check.refusal != SaveRefusal::None)
            state.SkipWithError("refused");
        if (!SaveMasterFile(MasterFilePath(g_data), &g_master).ok()
            || !WriteAnniversaryDb(DbFilePath(g_data), g_master, &g_db).ok())
            state.SkipWithError("write failed");
        FillMonth();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

// "行削除" of record 3 after its question: the row out, master rewritten,
// database regenerated, both tables loaded again, the month filled.
void BM_DeleteRecordThree(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        FillRegistrations(g_master.table);
        state.ResumeTiming();
        g_master.table.RemoveRow(kDeletedRecord);
        if (!SaveMasterFile(MasterFilePath(g_data), &g_master).ok()
            || !WriteAnniversaryDb(DbFilePath(g_data), g_master, &g_db).ok()
            || !LoadMasterTable(MasterFilePath(g_data), &g_master).ok()
            || !LoadAnniversaryDb(DbFilePath(g_data), &g_db).ok())
            state.SkipWithError("rebuild failed");
        FillMonth();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

BENCHMARK(BM_FloorPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPlainWriteFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteRecordThree)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
