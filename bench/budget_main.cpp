// The reader engine's time budget on the worst pictures for it: bands of
// start and stop patterns repeated over the whole picture (every pattern an
// edge, every start edge facing every stop edge ahead of it), at 1, 9 and
// 25 megapixels, with budgets of 20 ms to 3 s, at the thorough effort.
// Three layouts: bands 24 pixels tall 16 apart (many edges, every start
// facing every stop), columns the picture's height (the most matches, each
// line crossing every pattern) and bands 6 pixels tall 9 apart (the most
// edge pieces). Arguments: side, budget in ms, band height, band gap.
//
// Per case, over the iterations: the slowest read's milliseconds against
// the bound a read must keep (budget x 1.1 + 5 ms), how far the slowest
// went past it (over_ms, 0 or less when kept), and the peak heap of a read
// beyond the picture against the bound of 2 x the picture + 64 MB
// (heap_MB, heap_bound_MB), counted through operator new (new_counter.cpp).
// Uses the public API alone, so that the same program measures any build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "bzreader.h"
#include "new_counter.h"
#include "support/guard_patterns.h"

namespace {

void BM_GuardPatterns(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const double budgetMs = static_cast<double>(state.range(1));
    bztest::GuardPatternLayout layout;
    layout.bandHeight = static_cast<int32_t>(state.range(2));
    layout.bandGap = static_cast<int32_t>(state.range(3));
    const bztest::GreyPicture picture = bztest::RepeatedGuardPatterns(side, side, layout);
    bzreader::GreyView view;
    view.data = picture.pixels.data();
    view.width = picture.width;
    view.height = picture.height;
    bzreader::ReadOptions options;
    options.effort = bzreader::Effort::Thorough;
    options.timeBudgetMs = budgetMs;
    double slowest = 0.0;
    int64_t heap = 0;
    int timedOut = 0;
    for (auto _ : state) {
        const int64_t before = bzbench::LiveBytes();
        bzbench::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        const bzreader::ReadResult read = bzreader::Read(view, options);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        heap = std::max(heap, bzbench::PeakBytes() - before);
        timedOut += read.status == bzreader::Status::TimedOut;
        benchmark::DoNotOptimize(read.status);
    }
    const double pictureMB = static_cast<double>(picture.pixels.size()) / 1e6;
    const double boundMs = budgetMs * 1.1 + 5.0;
    state.counters["megapixels"] = pictureMB;
    state.counters["slowest_ms"] = slowest;
    state.counters["bound_ms"] = boundMs;
    state.counters["over_ms"] = slowest - boundMs;
    state.counters["heap_MB"] = static_cast<double>(heap) / 1e6;
    state.counters["heap_bound_MB"] = 2.0 * pictureMB + 64.0;
    state.counters["timed_out"] = timedOut;
}

// Sides of 1000, 3000 and 5000 pixels; budgets 20 ms to 3 s.
void GuardPatternCases(benchmark::internal::Benchmark* b) {
    for (const int64_t side : {1000, 3000, 5000})
        for (const int64_t budget : {20, 100, 300, 1000, 3000})
            for (const auto& bands : {std::pair<int64_t, int64_t>{24, 16}, {100000, 0}, {6, 9}})
                b->Args({side, budget, bands.first, bands.second});
}

BENCHMARK(BM_GuardPatterns)->Apply(GuardPatternCases)->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
