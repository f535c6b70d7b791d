// Time to expand the data codewords of a full symbol (length descriptor
// 928, 927 data codewords) in each compaction mode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "highlevel/decode_codewords.h"

namespace {

constexpr int32_t kFullCount = 928;

// Descriptor, an optional latch, then codewords drawn from [0, limit).
std::vector<uint32_t> FullSequence(uint32_t latch, uint32_t limit, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> codewords = {static_cast<uint32_t>(kFullCount)};
    if (latch != 0) codewords.push_back(latch);
    while (codewords.size() < static_cast<size_t>(kFullCount)) codewords.push_back(random() % limit);
    return codewords;
}

void RunDecode(benchmark::State& state, const std::vector<uint32_t>& codewords) {
    uint8_t data[3000];
    int32_t length = 0;
    for (auto _ : state) {
        bz::DecodeCodewords(codewords.data(), kFullCount, static_cast<int32_t>(codewords.size()),
                            data, &length);
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * (kFullCount - 1));
    state.counters["bytes_out"] = length;
}

// Any text values: characters of all four sub-modes, latches and shifts.
void BM_DecodeTextSymbol(benchmark::State& state) {
    static const std::vector<uint32_t> codewords = FullSequence(0, 900, 1);
    RunDecode(state, codewords);
}

// Letters and spaces only, in upper case throughout.
void BM_DecodeUpperTextSymbol(benchmark::State& state) {
    std::vector<uint32_t> codewords = FullSequence(0, 27 * 30, 2);
    for (uint32_t& c : codewords)
        if (c % 30 > 26) c -= 3;
    codewords[0] = kFullCount;
    RunDecode(state, codewords);
}

void BM_DecodeNumericSymbol(benchmark::State& state) {
    static const std::vector<uint32_t> codewords = FullSequence(902, 900, 3);
    RunDecode(state, codewords);
}

void BM_DecodeByteSymbol(benchmark::State& state) {
    static const std::vector<uint32_t> codewords = FullSequence(901, 900, 4);
    RunDecode(state, codewords);
}

BENCHMARK(BM_DecodeTextSymbol);
BENCHMARK(BM_DecodeUpperTextSymbol);
BENCHMARK(BM_DecodeNumericSymbol);
BENCHMARK(BM_DecodeByteSymbol);

}  // namespace
