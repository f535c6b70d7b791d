// CorrectCodewords on sequences of libzint symbols at levels 2, 5 and 8,
// intact, with t/2 errors and with t errors, and the slowest corrections:
// level 8 with errors just below, at and beyond its capacity. Each
// iteration also copies the damaged sequence back (under a microsecond),
// since the call corrects in place.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ecc/reed_solomon.h"
#include "sampling/codeword_table.h"
#include "support/zint_render.h"

namespace {

using Sequence = std::vector<uint32_t>;

struct BenchSymbol {
    int ecCount = 0;
    Sequence codewords;
};

BenchSymbol MakeSymbol(int level, int dataColumns, size_t payloadLength) {
    std::vector<std::map<int32_t, uint32_t>> clusters(3);
    for (int t = 0; t < 3; ++t)
        for (uint32_t k = 0; k < 929; ++k) clusters[t][bz::kCodewordPatternTable[t * 929 + k]] = k;
    bztest::SymbolRequest request;
    for (size_t i = 0; i < payloadLength; ++i) request.payload.push_back(static_cast<char>('!' + i * 7 % 90));
    request.dataColumns = dataColumns;
    request.ecLevel = level;
    bztest::ZintSymbol symbol;
    std::string error;
    BenchSymbol out;
    if (!bztest::EncodePdf417(request, &symbol, &error)) return out;
    const std::vector<int32_t> patterns = bztest::PatternMatrix(symbol);
    const int columns = symbol.dataColumns + 4;
    for (int r = 0; r < symbol.rows; ++r)
        for (int j = 2; j <= columns - 3; ++j) {
            const auto found = clusters[r % 3].find(patterns[r * columns + j]);
            out.codewords.push_back(found == clusters[r % 3].end() ? 929u : found->second);
        }
    out.ecCount = 2 << level;
    return out;
}

// The sequence with `errors` distinct elements changed to other values.
Sequence Damage(const Sequence& intact, int errors) {
    Sequence damaged = intact;
    std::mt19937 random(17);
    std::vector<size_t> order(damaged.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int e = 0; e < errors; ++e) {
        const size_t pick = e + random() % (order.size() - e);
        std::swap(order[e], order[pick]);
        damaged[order[e]] = (damaged[order[e]] + 1 + random() % 928) % 929;
    }
    return damaged;
}

// Corrects `errors` errors of s per iteration; the result must be `expected`.
void TimeCorrection(benchmark::State& state, const BenchSymbol& s, int errors, bz::Status expected) {
    if (s.codewords.empty()) {
        state.SkipWithError("libzint refused the symbol");
        return;
    }
    const Sequence damaged = Damage(s.codewords, errors);
    Sequence work = damaged;
    Sequence corrected(3000, 0);
    const int32_t n = static_cast<int32_t>(work.size());
    for (auto _ : state) {
        work = damaged;
        const bz::Status result = bz::CorrectCodewords(work.data(), n, s.ecCount, corrected.data());
        benchmark::DoNotOptimize(result);
        if (result != expected) {
            state.SkipWithError("unexpected correction result");
            return;
        }
    }
    state.counters["codewords"] = n;
    state.counters["errors"] = errors;
}

// args: level, errors as 0 (none), 1 (t/2) or 2 (t).
void BM_CorrectCodewords(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const BenchSymbol s = MakeSymbol(level, level == 8 ? 20 : 10, level == 8 ? 200 : 300);
    const int t = (s.ecCount - 2) / 2;
    const int errors = state.range(1) == 0 ? 0 : state.range(1) == 1 ? t / 2 : t;
    TimeCorrection(state, s, errors, bz::Status::Ok);
}

BENCHMARK(BM_CorrectCodewords)
    ->ArgNames({"level", "damage"})
    ->ArgsProduct({{2, 5, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// Level 8 (t = 255) with t + offset errors: t - 1 costs the most below
// capacity (the trial of t fails only at its last column); beyond t the
// correction must be refused.
void BM_CorrectCodewordsLevel8Worst(benchmark::State& state) {
    const BenchSymbol s = MakeSymbol(8, 20, 200);
    const int offset = static_cast<int>(state.range(0));
    const int t = (s.ecCount - 2) / 2;
    TimeCorrection(state, s, t + offset, offset <= 0 ? bz::Status::Ok : bz::Status::Failed);
}

BENCHMARK(BM_CorrectCodewordsLevel8Worst)
    ->ArgName("errors_minus_t")
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
