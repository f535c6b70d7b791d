// Speed of the geometry stages on a 1000 x 1000 picture holding a dark
// block tilted by about 3 degrees, of each way of sampling a turned row,
// and of the levelling of libzint symbols scaled with their pictures from
// 0.3 to 16 megapixels, upright and turned by 10 degrees (time per
// megapixel as a counter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/border_search.h"
#include "geometry/level_symbol.h"
#include "geometry/rotation.h"
#include "geometry/rotation_row.h"
#include "geometry/skew_estimate.h"
#include "support/zint_render.h"

namespace {

// Times the stages that find a symbol's tilt, turn its picture and locate its borders, each by
// itself, and then the levelling of whole pictures. The stage benchmarks draw the same synthetic
// block, while the levelling ones draw a real symbol at several sizes. Each benchmark prepares its
// picture and buffers before its loop, so that only the stage named is timed, and passes what the
// stage wrote or returned to DoNotOptimize so that the work is not dropped. No benchmark relies on
// another having run.
constexpr int32_t kSide = 1000;

// The top edge drops to the right by tan(3 degrees), about 0.052 rows per column: 250 at x = 150
// and 250 + 36 = 286 at x = 849. The last dark row is therefore 685, and the block keeps a white
// margin on all sides.
std::vector<uint8_t> TiltedBlock() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide, 255);
    const double slope = std::tan(3.0 * bz::kDegreeToRadian);
    for (int32_t x = 150; x < 850; ++x) {
        const int32_t top = 250 + static_cast<int32_t>((x - 150) * slope);
        // Bars three pixels wide alternate between 40 and 0: columns 150 to 152 give x / 3 = 50,
        // even, so 40, and 153 to 155 give 51, so 0. Both are dark against the 255 around them.
        for (int32_t y = top; y < top + 400; ++y)
            pixels[static_cast<size_t>(y) * kSide + x] = ((x / 3) % 2) ? 0 : 40;
    }
    return pixels;
}

void BM_TopEdgeProfile(benchmark::State& state) {
    const std::vector<uint8_t> pixels = TiltedBlock();
    std::vector<int32_t> profile(kSide);
    for (auto _ : state) {
        bz::TopEdgeProfile(bz::GreyView{pixels.data(), kSide, kSide}, profile.data());
        benchmark::DoNotOptimize(profile.data());
    }
}
BENCHMARK(BM_TopEdgeProfile)->Unit(benchmark::kMillisecond);

void BM_EstimateSkew(benchmark::State& state) {
    const std::vector<uint8_t> pixels = TiltedBlock();
    std::vector<int32_t> profile(kSide);
    // The profile is filled once, outside the loop, so the time is that of the estimate alone,
    // without the scan of the picture.
    bz::TopEdgeProfile(bz::GreyView{pixels.data(), kSide, kSide}, profile.data());
    double angle = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bz::EstimateSkew(profile.data(), kSide, kSide, &angle));
}
BENCHMARK(BM_EstimateSkew)->Unit(benchmark::kMillisecond);

void BM_RotateImage(benchmark::State& state) {
    const std::vector<uint8_t> pixels = TiltedBlock();
    // A separate output leaves the source as it was, so every iteration turns the same picture
    // instead of the previous result.
    std::vector<uint8_t> out(pixels.size());
    for (auto _ : state) {
        bz::RotateImage(bz::GreyView{pixels.data(), kSide, kSide}, out.data(), 3.0 * bz::kDegreeToRadian,
                        kSide * 0.5, kSide * 0.5);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RotateImage)->Unit(benchmark::kMillisecond);

void BM_FourBorders(benchmark::State& state) {
    std::vector<uint8_t> pixels = TiltedBlock();
    // Turned once, in place, before timing starts. The four searches only read the picture, so
    // each iteration repeats the same work and the figure is the sum of all four.
    bz::RotateImage(bz::GreyView{pixels.data(), kSide, kSide}, pixels.data(), 3.0 * bz::kDegreeToRadian,
                    kSide * 0.5, kSide * 0.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bz::FindLeftBorder(bz::GreyView{pixels.data(), kSide, kSide}));
        benchmark::DoNotOptimize(bz::FindTopBorder(bz::GreyView{pixels.data(), kSide, kSide}));
        benchmark::DoNotOptimize(bz::FindRightBorder(bz::GreyView{pixels.data(), kSide, kSide}));
        benchmark::DoNotOptimize(bz::FindBottomBorder(bz::GreyView{pixels.data(), kSide, kSide}));
    }
}
BENCHMARK(BM_FourBorders)->Unit(benchmark::kMillisecond);

// One row sampler over the whole tilted block, turned by 10 degrees, with
// the terms in x formed row by row or, as RotateImage gives them, from
// tables.
void BM_TurnRows(benchmark::State& state, bz::VectorKernel kernel, bool tabled) {
    // A kernel this machine cannot run is reported as skipped, and the return comes before the
    // loop, so none of its instructions are reached.
    if (!bz::CanRun(kernel)) {
        state.SkipWithError("kernel not available here");
        return;
    }
    const std::vector<uint8_t> pixels = TiltedBlock();
    std::vector<uint8_t> out(pixels.size());
    const double angle = 10.0 * bz::kDegreeToRadian;
    bz::TurnFrame frame{bz::GreyView{pixels.data(), kSide, kSide}, std::sin(angle),
                        std::cos(angle), kSide * 0.5, kSide * 0.5};
    // Declared outside the branch because the frame keeps bare pointers into them: they must
    // outlive the loop that reads the frame.
    std::vector<double> columnCos(kSide), columnSin(kSide);
    // The tables depend on the frame's angle and centre, so they are filled after those are set.
    // Filling them is left out of the time.
    if (tabled) {
        bz::FillColumnTerms(frame, columnCos.data(), columnSin.data());
        frame.columnCos = columnCos.data();
        frame.columnSin = columnSin.data();
    }
    for (auto _ : state) {
        // One iteration turns all 1000 rows, so the time is for a whole picture, not for one row.
        for (int32_t y = 0; y < kSide; ++y)
            bz::TurnRowBySpans(frame, y, kernel, out.data() + static_cast<size_t>(y) * kSide);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_TurnRows, scalar, bz::VectorKernel::Scalar, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurnRows, sse2, bz::VectorKernel::Sse2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurnRows, avx2, bz::VectorKernel::Avx2, false)->Unit(benchmark::kMillisecond);
// Same kernel as the run above with only the tables added, so the difference between the two is
// what the tables save per picture.
BENCHMARK_CAPTURE(BM_TurnRows, avx2_tables, bz::VectorKernel::Avx2, true)->Unit(benchmark::kMillisecond);

// A libzint symbol drawn in the middle of a white picture of about
// megapixels x 10^6 pixels (4 : 3), its modules growing with the picture.
std::vector<uint8_t> ScaledSymbol(double megapixels, double tilt, int32_t* width,
                                  int32_t* height) {
    // The base is 640 x 480, which is 0.3072 megapixels. Scaling each side by the square root
    // makes the area grow with megapixels: for 1.0 the scale is about 1.804 and the picture 1154 x
    // 866.
    const double scale = std::sqrt(megapixels / 0.3072);
    *width = static_cast<int32_t>(640 * scale);
    *height = static_cast<int32_t>(480 * scale);
    bztest::SymbolRequest request;
    request.payload = "Benchmark payload: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghij";
    request.dataColumns = 6;
    request.ecLevel = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::EncodePdf417(request, &symbol, &error)) return {};
    bztest::RenderOptions options;
    // Rounded to whole pixels and at least 1. A scale of 1.804 gives 5.41, so 5 pixels; 16
    // megapixels give 21.65, so 22. The symbol's share of the picture thus varies a little between
    // sizes.
    options.moduleWidth = std::max(1, static_cast<int>(3 * scale + 0.5));
    options.rowHeight = 3 * options.moduleWidth;
    options.tiltDegrees = tilt;
    const bztest::GreyPicture p = bztest::RenderSymbol(symbol, options);
    std::vector<uint8_t> canvas(static_cast<size_t>(*width) * *height, 255);
    // Clamped at 0 so that a symbol larger than the picture starts at the edge; the loop bounds
    // below then cut off what would pass the right or bottom side.
    const int32_t x0 = std::max(0, (*width - p.width) / 2);
    const int32_t y0 = std::max(0, (*height - p.height) / 2);
    for (int32_t y = 0; y < std::min(p.height, *height - y0); ++y)
        for (int32_t x = 0; x < std::min(p.width, *width - x0); ++x)
            canvas[static_cast<size_t>(y + y0) * *width + x + x0] =
                p.pixels[static_cast<size_t>(y) * p.width + x];
    return canvas;
}

// Levelling as the decode does it: from the host's pixels into the copy.
void BM_LevelSymbol(benchmark::State& state, double megapixels, double tilt) {
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = ScaledSymbol(megapixels, tilt, &width, &height);
    // A second buffer of the same size takes the result, so the source stays unchanged and each
    // iteration levels it afresh.
    std::vector<uint8_t> levelled(pixels.size());
    bz::Borders borders{};
    for (auto _ : state) {
        bz::LevelSymbol(bz::GreyView{pixels.data(), width, height},
                        bz::GreyImage{levelled.data(), width, height}, &borders);
        benchmark::DoNotOptimize(levelled.data());
    }
    // Seconds per megapixel.
    state.counters["per_MP"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * width * height / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The captured values are megapixels, then tilt in degrees. Where the cost grows in step with the
// pixels, per_MP stays level across the four sizes of one tilt.
BENCHMARK_CAPTURE(BM_LevelSymbol, upright_0_3MP, 0.3, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, upright_1MP, 1.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, upright_4MP, 4.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, upright_16MP, 16.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, turned10_0_3MP, 0.3, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, turned10_1MP, 1.0, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, turned10_4MP, 4.0, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSymbol, turned10_16MP, 16.0, 10.0)->Unit(benchmark::kMillisecond);

}  // namespace
