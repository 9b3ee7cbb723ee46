// The calendar export of a large family's whole table beside one plain
// write() of the same bytes; fsync is left out of both.
#include "bench/bench_files.h"
#include "export/ics_export.h"

#include "calc/anniversary_generation.h"
#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace memoran {
namespace {

// 1,000 birthdays of 142 occasions each over a century of dates.
constexpr int kRegistrations = 1000;
constexpr std::time_t kStamp = 1797552000;
const CalendarRange kEverything = {MakeDate(1, 1, 1), MakeDate(9999, 12, 31)};

struct Fixture
{
    Fixture()
    {
        folder = MakeBenchFolder();
        master.Reset(kRegistrations + 1, kMasterColCount);
        for (int i = 0; i < kRegistrations; ++i) {
            master.SetText(i + 1, kMasterColCategory, "誕生日");
            master.SetText(i + 1, kMasterColName, "家族" + std::to_string(i));
            master.SetText(i + 1, kMasterColDate,
                FormatDate(MakeDate(1920 + i % 100, 1 + i % 12, 1 + i % 28)));
            master.SetText(i + 1, kMasterColFrequency, "自動計算");
            master.SetText(i + 1, kMasterColIconNumber, std::to_string(i % 20 + 1));
        }
        file = ComposeOccasionCalendar(master, kEverything, kStamp);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    std::string folder;
    Grid master;
    CalendarFile file;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void SetCounters(benchmark::State& state, const Fixture& f)
{
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.file.bytes.size()));
    state.counters["events"] = f.file.eventCount;
}

// The floor: one plain write() of the calendar's bytes.
void BM_PlainWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        WriteOnce(f.folder + "floor.ics", f.file.bytes);
    SetCounters(state, f);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

// The export as the button runs it, without the fsyncs: the generation from
// the MasterTable, every event composed, the same write(). Aim: at
// most 10 times the floor.
void BM_ExportWholeTable(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        const CalendarFile file = ComposeOccasionCalendar(f.master, kEverything, kStamp);
        WriteOnce(f.folder + "export.ics", file.bytes);
    }
    SetCounters(state, f);
}
BENCHMARK(BM_ExportWholeTable)->Unit(benchmark::kMillisecond);

// Where the time goes: the generation alone, with the rows' registrations.
void BM_GenerationPart(benchmark::State& state)
{
    Fixture& f = Shared();
    Grid table;
    std::vector<int> masterRows;
    for (auto _ : state) {
        GenerateAnniversaries(f.master, &table, &masterRows);
        benchmark::DoNotOptimize(masterRows.data());
    }
    SetCounters(state, f);
}
BENCHMARK(BM_GenerationPart)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace memoran

BENCHMARK_MAIN();
