// CorrectCodewords on sequences of libzint symbols at levels 2, 5 and 8,
// intact, with t/2 errors and with t errors. Each iteration also copies the
// damaged sequence back (under a microsecond), since the call corrects in place.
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

// args: level, errors as 0 (none), 1 (t/2) or 2 (t).
void BM_CorrectCodewords(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int dataColumns = level == 8 ? 20 : 10;
    const BenchSymbol s = MakeSymbol(level, dataColumns, level == 8 ? 200 : 300);
    if (s.codewords.empty()) {
        state.SkipWithError("libzint refused the symbol");
        return;
    }
    const int t = (s.ecCount - 2) / 2;
    const int errors = state.range(1) == 0 ? 0 : state.range(1) == 1 ? t / 2 : t;
    Sequence damaged = s.codewords;
    std::mt19937 random(17);
    std::vector<size_t> order(damaged.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int e = 0; e < errors; ++e) {
        const size_t pick = e + random() % (order.size() - e);
        std::swap(order[e], order[pick]);
        damaged[order[e]] = (damaged[order[e]] + 1 + random() % 928) % 929;
    }
    Sequence work = damaged;
    Sequence corrected(3000, 0);
    const int32_t n = static_cast<int32_t>(work.size());
    for (auto _ : state) {
        work = damaged;
        const bz::Status result = bz::CorrectCodewords(work.data(), n, s.ecCount, corrected.data());
        benchmark::DoNotOptimize(result);
        if (result != bz::Status::Ok) {
            state.SkipWithError("correction failed");
            return;
        }
    }
    state.counters["codewords"] = n;
    state.counters["errors"] = errors;
}

BENCHMARK(BM_CorrectCodewords)
    ->ArgNames({"level", "damage"})
    ->ArgsProduct({{2, 5, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
