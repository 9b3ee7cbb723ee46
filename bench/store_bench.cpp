#include "bench/bench_files.h"
#include "calc/anniversary_generation.h"
#include "core/atomic_writer.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace memoran {
namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

// Families of 100, 1,000 (the large one: 142,000 occasions, 9.9 MB) and 5,000
// birthday registrations, 142 occasions each.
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
    MasterData master;
    AnniversaryDb db;

    explicit Fixture(int registrations)
    {
        folder = MakeBenchFolder();
        g_data = DataFolderAt(folder);
        MakeFolderPath(g_data.cabinet);

        SetUpMasterTable(&master.table);
        Grid& table = master.table;
        table.SetRows(registrations + 1);
        for (int i = 0; i < registrations; ++i) {
            int r = i + 1;
            std::string name = std::string(kSurnames[i % 20]) + kGivenNames[i / 20 % 50];
            char date[16];
            std::snprintf(
                date, sizeof date, "%04d/%02d/%02d", 1930 + i % 90, 1 + i % 12, 1 + i * 7 % 28);
            table.SetText(r, kMasterColCategory, "誕生日");
            table.SetText(r, kMasterColName, name);
            table.SetText(r, kMasterColDate, date);
            table.SetText(r, kMasterColFrequency, "自動計算");
            table.SetText(r, kMasterColIconNumber, std::to_string(1 + i % 20));
        }
        dbPath = DbFilePath(g_data);
        IoResult written = WriteAnniversaryDb(DbFilePath(g_data), master, &db);
        if (!written.ok() || ReadWholeFile(dbPath, &bytes).code != 0) {
            std::fprintf(stderr, "store_bench: cannot build the database: %s\n",
                written.description.c_str());
            std::exit(1);
        }
        floorPath = g_data.cabinet + "floor.dat";
        std::fprintf(stderr, "store_bench: %d registrations, %d records, %zu bytes in %s\n",
            registrations, db.dbCount, bytes.size(), dbPath.c_str());
    }

    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The fixture of a size, its folder made the program folder.
Fixture& Data(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    const int registrations = int(state.range(0));
    std::unique_ptr<Fixture>& fixture = fixtures[registrations];
    if (!fixture)
        fixture = std::make_unique<Fixture>(registrations);
    g_data = DataFolderAt(fixture->folder);
    return *fixture;
}

void SetBytes(benchmark::State& state, const Fixture& f)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}

bool ReadInto(const std::string& path, char* buffer, std::size_t size)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    return done == size;
}

// Floor of the warm load: one read() of the file into a buffer kept across
// iterations.
void BM_PlainRead(benchmark::State& state)
{
    Fixture& f = Data(state);
    std::string buffer(f.bytes.size(), '\0');
    for (auto _ : state) {
        ReadInto(f.dbPath, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, f);
}

// Loading again into the session's table, as a reload after saving does.
void BM_LoadAnniversaryDb(benchmark::State& state)
{
    Fixture& f = Data(state);
    for (auto _ : state) {
        IoResult result = LoadAnniversaryDb(DbFilePath(g_data), &f.db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    SetBytes(state, f);
    state.counters["rows"] = f.db.table.Rows() - 1;
}

// Runs `work` in a child process and returns the seconds it took there, so
// that it meets memory as a fresh start does: nothing of an earlier iteration
// is kept or reused; negative on failure.
template<typename Work> double SecondsInChild(Work work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok)
            seconds = -1;
        ssize_t written = ::write(pipeFds[1], &seconds, sizeof seconds);
        ::_exit(written == sizeof seconds ? 0 : 1);
    }
    ::close(pipeFds[1]);
    double seconds = -1;
    if (pid < 0 || ::read(pipeFds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return seconds;
}

void RunInChildren(benchmark::State& state, const Fixture& f, const std::function<bool()>& work)
{
    for (auto _ : state) {
        const double seconds = SecondsInChild(work);
        if (seconds < 0) {
            state.SkipWithError("the child failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    SetBytes(state, f);
}

// Floor of the fresh load: one read() into memory allocated for it.
void BM_PlainReadFresh(benchmark::State& state)
{
    Fixture& f = Data(state);
    RunInChildren(state, f, [&f] {
        std::unique_ptr<char[]> buffer(new char[f.bytes.size()]);
        const bool ok = ReadInto(f.dbPath, buffer.get(), f.bytes.size());
        benchmark::DoNotOptimize(buffer.get());
        return ok;
    });
}

// The load of a start: a new table in a process that has loaded nothing yet.
void BM_LoadAnniversaryDbFresh(benchmark::State& state)
{
    Fixture& f = Data(state);
    RunInChildren(state, f, [] {
        AnniversaryDb db;
        const bool ok = LoadAnniversaryDb(DbFilePath(g_data), &db).ok();
        benchmark::DoNotOptimize(db.table.Rows());
        return ok;
    });
}

// The count start-up takes before loading, against reading the file for it.
void BM_CountDbRecords(benchmark::State& state)
{
    Fixture& f = Data(state);
    for (auto _ : state) {
        std::int32_t count = 0;
        if (!CountDbRecords(DbFilePath(g_data), &count).ok())
            state.SkipWithError("count failed");
        benchmark::DoNotOptimize(count);
    }
    SetBytes(state, f);
}

void BM_OpenDbFile(benchmark::State& state)
{
    Fixture& f = Data(state);
    for (auto _ : state) {
        DbFile file;
        if (!OpenDbFile(DbFilePath(g_data), &file).ok())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(file.count);
    }
    SetBytes(state, f);
}

void PlainWrite(benchmark::State& state, bool sync)
{
    Fixture& f = Data(state);
    for (auto _ : state)
        WriteOnce(f.floorPath, f.bytes, sync);
    SetBytes(state, f);
}

void BM_PlainWrite(benchmark::State& state)
{
    PlainWrite(state, false);
}

// The atomic writer always fsyncs the file (and its folder) and has no switch
// to leave it out, so the floor of the writes below is write() plus fsync.
void BM_PlainWriteFsync(benchmark::State& state)
{
    PlainWrite(state, true);
}

// The writer as a save runs it: on the generation's unsorted table.
void BM_WriteAnniversaryTable(benchmark::State& state)
{
    Fixture& f = Data(state);
    for (auto _ : state) {
        state.PauseTiming();
        GenerateAnniversaries(f.master.table, &f.db.table);
        state.ResumeTiming();
        IoResult result = WriteAnniversaryTable(DbFilePath(g_data), &f.db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    SetBytes(state, f);
}

// The same with the generation starting on fresh rows: what the writer costs
// when the table it reads was not scattered by an earlier sort.
void BM_WriteAnniversaryTableFreshRows(benchmark::State& state)
{
    Fixture& f = Data(state);
    for (auto _ : state) {
        state.PauseTiming();
        f.db.table.Reset(0, kDbColCount);
        GenerateAnniversaries(f.master.table, &f.db.table);
        state.ResumeTiming();
        IoResult result = WriteAnniversaryTable(DbFilePath(g_data), &f.db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    SetBytes(state, f);
}

// Save to screen: generation, writing and sorting together.
void BM_WriteAnniversaryDb(benchmark::State& state)
{
    Fixture& f = Data(state);
    for (auto _ : state) {
        IoResult result = WriteAnniversaryDb(DbFilePath(g_data), f.master, &f.db);
        if (!result.ok())
            state.SkipWithError(result.description.c_str());
    }
    SetBytes(state, f);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainRead)->Apply(Sizes);
BENCHMARK(BM_LoadAnniversaryDb)->Apply(Sizes);
BENCHMARK(BM_PlainReadFresh)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_LoadAnniversaryDbFresh)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_OpenDbFile)->Apply(Sizes);
BENCHMARK(BM_CountDbRecords)->Apply(Sizes);
BENCHMARK(BM_PlainWrite)->Apply(Sizes);
BENCHMARK(BM_PlainWriteFsync)->Apply(Sizes);
BENCHMARK(BM_WriteAnniversaryTable)->Apply(Sizes);
BENCHMARK(BM_WriteAnniversaryTableFreshRows)->Apply(Sizes);
BENCHMARK(BM_WriteAnniversaryDb)->Apply(Sizes);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
