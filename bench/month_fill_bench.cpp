// The month fill's content over a large family's anniversary table, beside
// the floor of one plain pass comparing every date with the month's bounds.
#include "calc/month_fill.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Both benchmarks work on one table that LargeTable fills on its first call and keeps for the life
// of the process, so building it stays outside the timed loops. BM_MonthFill runs ComputeMonthFill
// over it for May 2020, and BM_FloorCompareDates walks the same rows with that month's bounds.
constexpr int kEntries = 142000;

// Dates spread over 1900..2140 like a generated table, with a few labels.
memoran::Grid& LargeTable()
{
    static memoran::Grid table;
    static bool filled = false;
    if (!filled) {
        const char* labels[] = {"誕生日", "還暦(かんれき)", "結婚記念日", "七五三 5歳　男"};
        table.BeginUpdate();
        // Row 0 is the fixed heading row, so the entries fill rows 1 to kEntries.
        table.Reset(kEntries + 1, 6);
        table.SetFixedRows(1);
        for (int i = 1; i <= kEntries; ++i) {
            // Row 1 gets 1907/06/12. Days stop at 28, so the date exists whatever the month.
            const int year = 1900 + (i * 7) % 240;
            const int month = 1 + (i * 5) % 12;
            const int day = 1 + (i * 11) % 28;
            char date[16];
            std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, month, day);
            table.SetText(i, 1, date);
            table.SetText(i, 2, "山田太郎");
            table.SetText(i, 3, labels[i % 4]);
            table.SetText(i, 5, std::to_string(i % 21));
        }
        table.EndUpdate();
        filled = true;
    }
    return table;
}

void BM_MonthFill(benchmark::State& state)
{
    const memoran::Grid& table = LargeTable();
    const memoran::Ymd today = memoran::MakeDate(2020, 5, 17);
    for (auto _ : state) {
        auto fill = memoran::ComputeMonthFill(2020, 5, today, table);
        benchmark::DoNotOptimize(fill);
    }
}
BENCHMARK(BM_MonthFill)->Unit(benchmark::kMillisecond);

void BM_FloorCompareDates(benchmark::State& state)
{
    const memoran::Grid& table = LargeTable();
    const std::string low = "2020/05/01";
    // Zero-padded fields of fixed width make byte order the same as date order, so the loop
    // compares text without parsing it.
    const std::string high = "2020/05/31";
    for (auto _ : state) {
        int kept = 0;
        for (int row = 1; row <= kEntries; ++row) {
            std::string_view date = table.Text(row, 1);
            if (date >= low && date <= high)
                ++kept;
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_FloorCompareDates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
