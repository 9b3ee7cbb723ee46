/*
 * Measures generating the anniversary table from a master of 100, 1,000 or 5,000 birthdays, beside
 * two floors. One floor only formats as many dates, the other only writes as many grid rows.
 * FillMaster prepares the input before the timed loop, and the generation writes into a database
 * table kept in a global. All three report items per second on the basis of 142 entries per
 * birthday, so their rates can be set side by side.
 */
#include "calc/anniversary_generation.h"

#include "core/dates.h"
#include "core/grid.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

memoran::MasterData g_master;
memoran::AnniversaryDb g_db;

// The tables outlive a benchmark call, so each call empties them to avoid starting with those of
// another size.
void ResetTables()
{
    g_master.table.Reset(0, 0);
    g_db.table.Reset(0, 0);
}

using namespace memoran;

// Sizes the floors and the item rate; the number of rows generated is not checked against it.
constexpr int kEntriesPerBirthday = 142;

// Families of 100, 1,000 (the large one) and 5,000 birthdays spread over a
// century of dates.
void FillMaster(int registrations)
{
    Grid& master = g_master.table;
    // Row 0 and the last five rows stay blank: with 100 registrations, rows 1 to 100 of 106 are
    // filled.
    master.Reset(registrations + 6, 8);
    for (int i = 0; i < registrations; ++i) {
        // i = 1234 gives 1920 + 34, month 1 + 10 and day 1 + 2, that is 1954/11/03. Days never
        // pass 28, so each date exists.
        const Ymd birth = MakeDate(1920 + i % 100, 1 + i % 12, 1 + i % 28);
        master.SetText(i + 1, 1, "誕生日");
        master.SetText(i + 1, 2, "家族" + std::to_string(i));
        master.SetText(i + 1, 3, FormatDate(birth));
        master.SetText(i + 1, 4, "自動計算");
        master.SetText(i + 1, 6, std::to_string(i % 20 + 1));
    }
}

void BM_GenerateBirthdays(benchmark::State& state)
{
    const int registrations = int(state.range(0));
    ResetTables();
    FillMaster(registrations);
    for (auto _ : state) {
        GenerateAnniversaries(g_master.table, &g_db.table);
        benchmark::DoNotOptimize(g_db.table.Rows());
    }
    state.SetItemsProcessed(state.iterations() * registrations * kEntriesPerBirthday);
}
BENCHMARK(BM_GenerateBirthdays)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Floor: the same number of "yyyy/mm/dd" texts through FormatDate into a vector.
void BM_FloorFormatDates(benchmark::State& state)
{
    const int registrations = int(state.range(0));
    const Ymd base = MakeDate(1920, 1, 1);
    for (auto _ : state) {
        std::vector<std::string> dates;
        dates.reserve(registrations * kEntriesPerBirthday);
        // The modulo keeps the dates within about 219 years of 1920, however many are asked for.
        for (int i = 0; i < registrations * kEntriesPerBirthday; ++i)
            dates.push_back(FormatDate(AddDays(base, i % 80000)));
        benchmark::DoNotOptimize(dates.data());
    }
    state.SetItemsProcessed(state.iterations() * registrations * kEntriesPerBirthday);
}
BENCHMARK(BM_FloorFormatDates)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Second floor: the bare grid work of the same size (6 prepared texts per row).
void BM_FloorGridFill(benchmark::State& state)
{
    const int registrations = int(state.range(0));
    const std::vector<std::string> texts
        = {"142000", "2035/06/15", "家族999", "還暦(かんれき)", "60", "20"};
    Grid grid;
    for (auto _ : state) {
        grid.BeginUpdate();
        grid.Reset(registrations * kEntriesPerBirthday + 1, 6);
        for (int r = 1; r <= registrations * kEntriesPerBirthday; ++r)
            for (int c = 0; c < 6; ++c)
                grid.SetText(r, c, texts[std::size_t(c)]);
        grid.EndUpdate();
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.SetItemsProcessed(state.iterations() * registrations * kEntriesPerBirthday);
}
BENCHMARK(BM_FloorGridFill)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
