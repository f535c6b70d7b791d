// Whole decodes of pictures of common sizes, with the peak heap use of one
// decode as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/memory.h"
#include "bzdecode.h"
#include "support/zint_render.h"

namespace {

// A libzint symbol drawn into the middle of a white canvas of the given size.
std::vector<uint8_t> Canvas(int width, int height, int moduleWidth, int dataColumns,
                            double tilt) {
    bztest::SymbolRequest request;
    request.payload = "Benchmark payload: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghij";
    request.dataColumns = dataColumns;
    request.ecLevel = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::EncodePdf417(request, &symbol, &error)) return {};
    bztest::RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = 3 * moduleWidth;
    options.tiltDegrees = tilt;
    bztest::GreyPicture p = bztest::RenderSymbol(symbol, options);
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height, 255);
    const int x0 = std::max(0, (width - p.width) / 2), y0 = std::max(0, (height - p.height) / 2);
    for (int y = 0; y < std::min(p.height, height); ++y)
        for (int x = 0; x < std::min(p.width, width); ++x)
            canvas[static_cast<size_t>(y + y0) * width + x + x0] = p.pixels[static_cast<size_t>(y) * p.width + x];
    return canvas;
}

void DecodePicture(benchmark::State& state, int width, int height, int moduleWidth,
                   int dataColumns, double tilt) {
    std::vector<uint8_t> pixels = Canvas(width, height, moduleWidth, dataColumns, tilt);
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = width;
    record.height = height;
    int result = 0;
    bz::testing::ResetPeakBytes();
    for (auto _ : state) {
        result = BzPDF417Decode(&record);
        benchmark::DoNotOptimize(result);
    }
    state.counters["decoded"] = result == BzOk ? 1 : 0;
    state.counters["peak_heap_MB"] = static_cast<double>(bz::testing::PeakBytes()) / 1e6;
}

void BM_Decode640x480(benchmark::State& state) { DecodePicture(state, 640, 480, 3, 6, 0.0); }
void BM_Decode640x480Tilted(benchmark::State& state) { DecodePicture(state, 640, 480, 3, 6, 8.0); }
void BM_Decode2000x2000(benchmark::State& state) { DecodePicture(state, 2000, 2000, 8, 10, 5.0); }

// One upright symbol scaled with a 4:3 picture of state.range(0) tenths of
// a megapixel, a little over half its width: the time per megapixel, the
// figure the upright decode should hold flat, is a counter.
void BM_DecodeUprightScaled(benchmark::State& state) {
    const double megapixels = static_cast<double>(state.range(0)) / 10.0;
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4.0 / 3.0)));
    const int height = static_cast<int>(std::lround(width * 3.0 / 4.0));
    // 6 data columns: 10 codeword columns of 17 modules and the stop bar.
    const int moduleWidth = std::max(1, static_cast<int>(std::lround(0.6 * width / 171.0)));
    DecodePicture(state, width, height, moduleWidth, 6, 0.0);
    // Seconds per megapixel (printed with an SI prefix: 1.2m is 1.2 ms).
    state.counters["s_per_MP"] = benchmark::Counter(
        static_cast<double>(width) * height / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Decode640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUprightScaled)->Arg(3)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode640x480Tilted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode2000x2000)->Unit(benchmark::kMillisecond);

}  // namespace
