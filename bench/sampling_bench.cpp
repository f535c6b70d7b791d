// Speed of the sampling stages on a level libzint symbol: segmentation
// (two projections and the peak searches), the position searches, and the
// pattern measurement (edge image plus one profile per codeword).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sampling/pattern_measurement.h"
#include "sampling/position_search.h"
#include "sampling/segmentation.h"
#include "support/zint_render.h"

namespace {

struct Scene {
    bztest::GreyPicture picture;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A symbol of `dataColumns` x `rows` at `px` pixels per module, rows three
// modules tall, with a quiet zone of two modules.
Scene MakeScene(int dataColumns, int rows, int px) {
    bztest::SymbolRequest request;
    request.payload = "Sampling benchmark: rows, columns and codeword patterns.";
    request.dataColumns = dataColumns;
    request.rows = rows;
    bztest::ZintSymbol symbol;
    std::string error;
    bztest::EncodePdf417(request, &symbol, &error);
    bztest::RenderOptions options;
    options.moduleWidth = px;
    options.rowHeight = 3 * px;
    options.quietZone = 2;
    Scene scene;
    scene.picture = bztest::RenderSymbol(symbol, options);
    scene.left = scene.top = 2 * px;
    scene.right = scene.picture.width - 1 - 2 * px;
    scene.bottom = scene.picture.height - 1 - 2 * px;
    return scene;
}

void BM_SegmentSymbol(benchmark::State& state) {
    const Scene s = MakeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<int>(state.range(2)));
    for (auto _ : state) {
        bz::SymbolLayout layout{};
        benchmark::DoNotOptimize(bz::SegmentSymbol(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, s.right, s.bottom}, &layout));
    }
    state.SetItemsProcessed(state.iterations() * s.picture.width * s.picture.height);
}

void BM_PositionSearches(benchmark::State& state) {
    const Scene s = MakeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<int>(state.range(2)));
    bz::SymbolLayout layout{};
    bz::SegmentSymbol(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, s.right, s.bottom}, &layout);
    int32_t columns[bz::kPositionCapacity], rows[bz::kPositionCapacity];
    for (auto _ : state) {
        bz::FindColumnPositions(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, 0, 0}, &layout, columns);
        bz::FindRowPositions(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, 0, 0}, &layout, rows);
        benchmark::DoNotOptimize(columns);
        benchmark::DoNotOptimize(rows);
    }
}

// Includes copying the picture each time, since the measurement replaces
// it with its edge image.
void BM_MeasurePatterns(benchmark::State& state) {
    const Scene s = MakeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<int>(state.range(2)));
    bz::SymbolLayout layout{};
    bz::SegmentSymbol(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, s.right, s.bottom}, &layout);
    int32_t columns[bz::kPositionCapacity], rows[bz::kPositionCapacity];
    bz::FindColumnPositions(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, 0, 0}, &layout, columns);
    bz::FindRowPositions(bz::GreyView{s.picture.pixels.data(), s.picture.width, s.picture.height}, bz::Borders{s.left, s.top, 0, 0}, &layout, rows);
    std::vector<int32_t> matrix(bz::kWorkArrayCapacity);
    std::vector<uint8_t> image;
    for (auto _ : state) {
        image = s.picture.pixels;
        benchmark::DoNotOptimize(bz::MeasurePatterns(bz::GreyImage{image.data(), s.picture.width, s.picture.height}, rows, columns, &layout, matrix.data()));
    }
    state.SetItemsProcessed(state.iterations() * layout.rows * layout.columns);
}

// The scaling series: one symbol scaled with its picture to about 0.3, 1,
// 4 and 16 megapixels (range(0) in tenths), drawn upright into the middle
// of a white 4:3 canvas. All three sampling stages, with the picture
// copied back before each measurement; time per megapixel is the figure
// to compare across sizes (items are pixels).
void BM_SamplingScaled(benchmark::State& state) {
    const double megapixels = static_cast<double>(state.range(0)) / 10.0;
    const int32_t width =
        static_cast<int32_t>(std::lround(std::sqrt(megapixels * 1e6 * 4.0 / 3.0)));
    const int32_t height = static_cast<int32_t>(std::lround(width * 0.75));
    const int px = static_cast<int>(std::lround(3.0 * std::sqrt(megapixels / 0.3072)));
    const Scene symbol = MakeScene(6, 0, px);
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height, 255);
    const int32_t x0 = (width - symbol.picture.width) / 2;
    const int32_t y0 = (height - symbol.picture.height) / 2;
    for (int32_t y = 0; y < symbol.picture.height; ++y)
        std::copy_n(&symbol.picture.pixels[static_cast<size_t>(y) * symbol.picture.width],
                    symbol.picture.width, &canvas[static_cast<size_t>(y + y0) * width + x0]);
    const bz::Borders borders{symbol.left + x0, symbol.top + y0, symbol.right + x0,
                              symbol.bottom + y0};
    std::vector<int32_t> matrix(bz::kWorkArrayCapacity);
    std::vector<uint8_t> image(canvas.size());
    int32_t columns[bz::kPositionCapacity], rows[bz::kPositionCapacity];
    for (auto _ : state) {
        state.PauseTiming();
        image = canvas;
        state.ResumeTiming();
        const bz::GreyView view{image.data(), width, height};
        bz::SymbolLayout layout{};
        if (bz::SegmentSymbol(view, borders, &layout) != bz::Status::Ok) {
            state.SkipWithError("not segmented");
            break;
        }
        bz::FindColumnPositions(view, borders, &layout, columns);
        bz::FindRowPositions(view, borders, &layout, rows);
        benchmark::DoNotOptimize(bz::MeasurePatterns(bz::GreyImage{image.data(), width, height},
                                                     rows, columns, &layout, matrix.data()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(width) * height);
}
BENCHMARK(BM_SamplingScaled)->Arg(3)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

// {data columns, rows, pixels per module}
#define SAMPLING_SIZES ->Args({4, 10, 3})->Args({10, 30, 3})->Args({30, 30, 4})->Args({10, 90, 6})

BENCHMARK(BM_SegmentSymbol) SAMPLING_SIZES;
BENCHMARK(BM_PositionSearches) SAMPLING_SIZES;
BENCHMARK(BM_MeasurePatterns) SAMPLING_SIZES;

}  // namespace
