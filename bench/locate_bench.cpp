// Speed of the reader engine's locator on its own: one scan of both
// polarities (LocateBothPolarities, the engine's first look at every
// picture) and one full scan of one polarity (LocateSymbols at 36
// directions, 2 pixels apart), over a binary view made once. Pictures: a
// seeded upright scene, a tilted one, a cluttered one without a symbol
// (runs everywhere, few matches) and repeated guard patterns (matches
// everywhere), so that the line scanner's run matching is measured where it
// is busiest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "reader/binarize.h"
#include "reader/locate.h"
#include "support/guard_patterns.h"
#include "support/scene_render.h"

namespace {

bztest::GreyPicture PictureOf(int64_t which) {
    switch (which) {
    case 0: return bztest::MakeScene(bztest::SceneCategory::Upright, 7).picture;
    case 1: return bztest::MakeScene(bztest::SceneCategory::Tilted, 7).picture;
    case 2: return bztest::MakeScene(bztest::SceneCategory::NoSymbolClutter, 7).picture;
    default: return bztest::RepeatedGuardPatterns(1000, 1000);
    }
}

const char* NameOf(int64_t which) {
    static const char* const kNames[] = {"upright", "tilted", "clutter", "guard_patterns"};
    return kNames[which];
}

bz::engine::BinaryImage BinaryOf(const bztest::GreyPicture& picture) {
    return bz::engine::Binarize(bz::GreyView{picture.pixels.data(), picture.width, picture.height}, false);
}

void BM_LocateBothPolarities(benchmark::State& state) {
    const bztest::GreyPicture picture = PictureOf(state.range(0));
    const bz::engine::BinaryImage binary = BinaryOf(picture);
    bz::engine::LocateOptions options;
    options.scanDirections = 12;
    options.lineSpacing = 4;
    std::vector<bz::engine::SymbolFrame> frames[2];
    bz::engine::LocateStats stats[2];
    for (auto _ : state) {
        bz::engine::LocateBothPolarities(binary, options, frames, stats);
        benchmark::DoNotOptimize(frames[0].data());
    }
    state.SetLabel(NameOf(state.range(0)));
    state.counters["hits"] = stats[0].hits + stats[1].hits;
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

void BM_LocateSymbols(benchmark::State& state) {
    const bztest::GreyPicture picture = PictureOf(state.range(0));
    const bz::engine::BinaryImage binary = BinaryOf(picture);
    const bz::engine::LocateOptions options;
    bz::engine::LocateStats stats;
    for (auto _ : state) {
        std::vector<bz::engine::SymbolFrame> frames = bz::engine::LocateSymbols(binary, options, &stats);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetLabel(NameOf(state.range(0)));
    state.counters["hits"] = stats.hits;
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

void BM_Binarize(benchmark::State& state) {
    const bztest::GreyPicture picture = PictureOf(state.range(0));
    for (auto _ : state) {
        bz::engine::BinaryImage binary = BinaryOf(picture);
        benchmark::DoNotOptimize(binary.bar.data());
    }
    state.SetLabel(NameOf(state.range(0)));
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

BENCHMARK(BM_LocateBothPolarities)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateSymbols)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Binarize)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
