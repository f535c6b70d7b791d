// Whole decodes of pictures of common sizes, with the peak heap use of one
// decode as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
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

BENCHMARK(BM_Decode640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode640x480Tilted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode2000x2000)->Unit(benchmark::kMillisecond);

}  // namespace
