#include "calc/anniversary_generation.h"
#include "core/atomic_writer.h"
#include "core/paths.h"
#include "core/program_folder.h"
#include "core/program_folder_testing.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace memoran {
namespace {

MasterData g_master;
AnniversaryDb g_db;

// A large family: 1,000 birthday registrations, 142 occasions each.
constexpr int kRegistrations = 1000;

const char* const kSurnames[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村",
    "小林", "加藤", "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"};
const char* const kGivenNames[] = {"太郎", "花子", "一郎", "美咲", "健太", "陽菜", "大輔", "結衣",
    "翔太", "さくら", "拓也", "愛子", "直樹", "由美", "和也", "恵子", "浩二", "真由美", "誠",
    "明美", "隆", "久美子", "修", "智子", "茂", "幸子", "勇気", "彩", "蓮", "葵", "悠真", "凛",
    "湊", "紬", "樹", "芽依", "大和", "心春", "陸", "楓", "朝陽", "詩", "颯", "莉子", "新", "杏",
    "律", "澪", "蒼", "結菜"};

struct Fixture
{
    std::string folder;
    std::string dbPath;
    std::string bytes;
    std::string floorPath;

    Fixture()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/memoran-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder = pattern + "/";
        SetProgramFolderForTesting(folder);
        MakeFolderPath(DataFolder());

        SetUpMasterTable(&g_master.table);
        Grid& master = g_master.table;
        master.SetRows(kRegistrations + 1);
        for (int i = 0; i < kRegistrations; ++i) {
            int r = i + 1;
            std::string name = std::string(kSurnames[i % 20]) + kGivenNames[i / 20 % 50];
            char date[16];
            std::snprintf(
                date, sizeof date, "%04d/%02d/%02d", 1930 + i % 90, 1 + i % 12, 1 + i * 7 % 28);
            master.SetText(r, kMasterColCategory, "誕生日");
            master.SetText(r, kMasterColName, name);
            master.SetText(r, kMasterColDate, date);
            master.SetText(r, kMasterColFrequency, "自動計算");
            master.SetText(r, kMasterColIconNumber, std::to_string(1 + i % 20));
        }
        dbPath = DbFilePath();
        IoResult written = WriteAnniversaryDb(g_master, &g_db);
        if (!written.ok() || ReadWholeFile(dbPath, &bytes).code != 0) {
            std::fprintf(stderr, "store_bench: cannot build the database: %s\n",
                written.description.c_str());
            std::exit(1);
        }
        floorPath = DataFolder() + "floor.dat";
        std::fprintf(stderr, "store_bench: %d records, %zu bytes in %s\n", g_db.dbCount,
            bytes.size(), dbPath.c_str());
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

void BM_PlainRead(benchmark::State& state)
{
    Fixture& f = Data();
    std::string buffer(f.bytes.size(), '\0');
    for (auto _ : state) {
        int fd = ::open(f.dbPath.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t done = 0;
        while (done < buffer.size()) {
            ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

void BM_LoadAnniversaryDb(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        IoResult result = LoadAnniversaryDb(&g_db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
    state.counters["rows"] = g_db.table.Rows() - 1;
}

void PlainWrite(benchmark::State& state, bool sync)
{
    Fixture& f = Data();
    for (auto _ : state) {
        int fd = ::open(f.floorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t done = 0;
        while (done < f.bytes.size()) {
            ssize_t n = ::write(fd, f.bytes.data() + done, f.bytes.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        if (sync)
            ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

void BM_PlainWrite(benchmark::State& state)
{
    PlainWrite(state, false);
}

void BM_PlainWriteFsync(benchmark::State& state)
{
    PlainWrite(state, true);
}

// The writer as a save runs it: on the generation's unsorted table. The
// atomic writer always fsyncs, so its floor is BM_PlainWriteFsync.
void BM_WriteAnniversaryTable(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        GenerateAnniversaries(g_master.table, &g_db.table);
        state.ResumeTiming();
        IoResult result = WriteAnniversaryTable(&g_db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

// The same with the generation starting on fresh rows: what the writer costs
// when the table it reads was not scattered by an earlier sort.
void BM_WriteAnniversaryTableFreshRows(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        g_db.table.Reset(0, kDbColCount);
        GenerateAnniversaries(g_master.table, &g_db.table);
        state.ResumeTiming();
        IoResult result = WriteAnniversaryTable(&g_db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

// Save to screen: generation, writing and sorting together.
void BM_WriteAnniversaryDb(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        IoResult result = WriteAnniversaryDb(g_master, &g_db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAnniversaryDb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAnniversaryTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAnniversaryTableFreshRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAnniversaryDb)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
