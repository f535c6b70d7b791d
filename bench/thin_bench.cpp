// Whole decodes of thin pictures (1 x N and N x 1) beside square ones of
// the same content, paints of them, and loads of thin and square BMP
// files: the time per
// megapixel and the peak heap of one call beyond the host's picture (bytes
// the library holds at once, and that as a multiple of the picture) are
// counters, so that a thin picture can be held to the square's figures.
//
// Contents: paper (all white), noise (every grey level at random) and bars
// (dark bars 3 pixels wide across the long side, 5 apart, which give every
// line dark runs to find).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "bzdecode.h"
#include "core/memory.h"
#include "support/test_canvas.h"

namespace {

enum Content : int64_t { kPaper = 0, kNoise = 1, kBars = 2 };

std::vector<uint8_t> Picture(int64_t width, int64_t height, int64_t content) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 255);
    if (content == kNoise) {
        uint32_t state = 12345;
        for (uint8_t& p : pixels) {
            state = state * 1664525u + 1013904223u;
            p = static_cast<uint8_t>(state >> 24);
        }
    } else if (content == kBars) {
        // Bars across the long side: along a column of a tall picture, along
        // a row of a wide one.
        const bool tall = height >= width;
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                if ((tall ? y : x) % 8 < 3) pixels[static_cast<size_t>(y * width + x)] = 20;
    }
    return pixels;
}

void SetCounters(benchmark::State& state, double pixels) {
    const double peak = static_cast<double>(bz::testing::PeakBytes());
    state.counters["peak_heap_MB"] = peak / 1e6;
    state.counters["heap_x_picture"] = peak / pixels;
    // Seconds per megapixel (printed with an SI prefix: 1.2m is 1.2 ms).
    state.counters["s_per_MP"] = benchmark::Counter(
        pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: width, height, content.
void BM_DecodeShape(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    std::vector<uint8_t> pixels = Picture(width, height, state.range(2));
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = static_cast<int32_t>(width);
    record.height = static_cast<int32_t>(height);
    int result = 0;
    bz::testing::ResetPeakBytes();
    for (auto _ : state) {
        result = BzPDF417Decode(&record);
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
    SetCounters(state, static_cast<double>(width) * static_cast<double>(height));
}

void DecodeShapes(benchmark::internal::Benchmark* b) {
    for (const int64_t content : {kPaper, kNoise, kBars}) {
        b->Args({1000, 1000, content});
        b->Args({4000, 4000, content});
        for (const int64_t n : {1000000, 10000000, 100000000}) {
            b->Args({1, n, content});
            b->Args({n, 1, content});
        }
    }
}
BENCHMARK(BM_DecodeShape)->Apply(DecodeShapes)->Unit(benchmark::kMillisecond);

// Arguments: width, height (noise). Painted at its own size into a raster
// of 256 x 256, as a window shows the corner of a large picture.
void BM_PaintShape(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    std::vector<uint8_t> pixels = Picture(width, height, kNoise);
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = static_cast<int32_t>(width);
    record.height = static_cast<int32_t>(height);
    bztest::TestCanvas canvas(256, 256, 0);
    int result = 0;
    bz::testing::ResetPeakBytes();
    for (auto _ : state) {
        result = BzShowBarImage(&record, canvas.dc(), 0, 0, 1.0f);
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
    SetCounters(state, static_cast<double>(width) * static_cast<double>(height));
}
BENCHMARK(BM_PaintShape)
    ->Args({1000, 1000})
    ->Args({4000, 4000})
    ->Args({1, 1000000})
    ->Args({1000000, 1})
    ->Args({1, 100000000})
    ->Args({100000000, 1})
    ->Unit(benchmark::kMillisecond);

// An 8-bit BMP file of the picture (grey colour table), written once.
std::string WriteBmp(int64_t width, int64_t height, const std::vector<uint8_t>& pixels) {
    const std::string path = "/tmp/bzdecode_thin_bench_" + std::to_string(getpid()) + "_" +
                             std::to_string(width) + "x" + std::to_string(height) + ".bmp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "";
    const int64_t stride = (width + 3) / 4 * 4;
    const uint32_t dataOffset = 14 + 40 + 256 * 4;
    const uint64_t fileSize = dataOffset + static_cast<uint64_t>(stride * height);
    unsigned char header[54] = {'B', 'M'};
    const auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(2, static_cast<uint32_t>(fileSize));
    put32(10, dataOffset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;
    header[28] = 8;
    std::fwrite(header, 1, sizeof header, file);
    for (int i = 0; i < 256; ++i) {
        const unsigned char grey = static_cast<unsigned char>(i);
        const unsigned char entry[4] = {grey, grey, grey, 0};
        std::fwrite(entry, 1, 4, file);
    }
    std::vector<unsigned char> row(static_cast<size_t>(stride), 0);
    for (int64_t y = height - 1; y >= 0; --y) {
        std::copy(pixels.begin() + y * width, pixels.begin() + (y + 1) * width, row.begin());
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
    return path;
}

// Arguments: width, height (noise).
void BM_LoadBmpShape(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    const std::string path = WriteBmp(width, height, Picture(width, height, kNoise));
    BzBarImage record;
    BzPDF417Init(&record);
    int result = 0;
    for (auto _ : state) {
        BzPDF417MemoryFree(&record);
        bz::testing::ResetPeakBytes();
        result = BzLoadBmpfile(path.c_str(), &record);
        benchmark::DoNotOptimize(result);
    }
    BzPDF417MemoryFree(&record);
    std::remove(path.c_str());
    state.counters["result"] = result;
    // The loader's own picture is what it makes; beyond it, its buffers.
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    SetCounters(state, pixels);
    state.counters["heap_x_picture"] = static_cast<double>(bz::testing::PeakBytes()) / pixels - 1.0;
}
BENCHMARK(BM_LoadBmpShape)
    ->Args({1000, 1000})
    ->Args({1, 1000000})
    ->Args({1000000, 1})
    ->Args({1, 10000000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
