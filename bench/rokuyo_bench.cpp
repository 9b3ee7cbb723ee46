// The 六曜 of every day 1912..2100, beside the floor of a plain loop over the
// same days that takes each day's year, month and day; and the first look-up
// of a year, which asks ICU for its month starts.
#include "calc/rokuyo.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <optional>

namespace {

using std::chrono::days;
using std::chrono::sys_days;

const sys_days kFirst {memoran::MakeDate(memoran::kFirstRokuyoYear, 1, 1)};
const sys_days kLast {memoran::MakeDate(memoran::kLastRokuyoYear, 12, 31)};

void BM_RokuyoEveryDay(benchmark::State& state)
{
    std::size_t named = 0;
    for (auto _ : state) {
        for (sys_days d = kFirst; d <= kLast; d += days {1}) {
            const memoran::Ymd date {d};
            named += memoran::RokuyoName(
                int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())))
                         .size();
        }
    }
    benchmark::DoNotOptimize(named);
    state.SetItemsProcessed(state.iterations() * ((kLast - kFirst).count() + 1));
}
BENCHMARK(BM_RokuyoEveryDay)->Unit(benchmark::kMillisecond);

void BM_FloorEveryDay(benchmark::State& state)
{
    long sum = 0;
    for (auto _ : state) {
        for (sys_days d = kFirst; d <= kLast; d += days {1}) {
            const memoran::Ymd date {d};
            benchmark::DoNotOptimize(date);
            sum += int(date.year()) + int(unsigned(date.month())) + int(unsigned(date.day()));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * ((kLast - kFirst).count() + 1));
}
BENCHMARK(BM_FloorEveryDay)->Unit(benchmark::kMillisecond);

// The 42 days of a month sheet in one pass, as the month fill asks for them.
void BM_KyurekiDatesOfASheet(benchmark::State& state)
{
    std::array<std::optional<memoran::KyurekiDate>, 42> sheet;
    const memoran::Ymd first = memoran::MakeDate(2026, 11, 29);
    for (auto _ : state) {
        memoran::KyurekiDatesFrom(first, sheet);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_KyurekiDatesOfASheet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
