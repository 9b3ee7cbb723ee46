#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace memoran {

// Runs of an operation and of its floor, taken in turns.
inline constexpr int kAlternateRuns = 9;

inline double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The operation and its floor in turns, kAlternateRuns times each; the
// medians go to the counters op_ms, floor_ms and ratio. `prepare` runs
// before each timed operation, untimed.
inline void Alternate(benchmark::State& state, const std::function<void()>& operation,
    const std::function<void()>& floor, const std::function<void()>& prepare = {})
{
    std::vector<double> op, base;
    for (auto _ : state) {
        for (int run = 0; run < kAlternateRuns; ++run) {
            if (prepare)
                prepare();
            op.push_back(Milliseconds(operation));
            base.push_back(Milliseconds(floor));
        }
    }
    const double o = Median(op);
    const double f = Median(base);
    state.counters["op_ms"] = o;
    state.counters["floor_ms"] = f;
    state.counters["ratio"] = f > 0 ? o / f : 0;
}

} // namespace memoran
