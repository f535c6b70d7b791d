// Speed of the geometry stages on a 1000 x 1000 picture holding a dark
// block tilted by about 3 degrees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/border_search.h"
#include "geometry/rotation.h"
#include "geometry/skew_estimate.h"

namespace {

constexpr int32_t kSide = 1000;

std::vector<uint8_t> TiltedBlock() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide, 255);
    const double slope = std::tan(3.0 * bz::kDegreeToRadian);
    for (int32_t x = 150; x < 850; ++x) {
        const int32_t top = 250 + static_cast<int32_t>((x - 150) * slope);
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
    bz::TopEdgeProfile(bz::GreyView{pixels.data(), kSide, kSide}, profile.data());
    double angle = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bz::EstimateSkew(profile.data(), kSide, kSide, &angle));
}
BENCHMARK(BM_EstimateSkew)->Unit(benchmark::kMillisecond);

void BM_RotateImage(benchmark::State& state) {
    const std::vector<uint8_t> pixels = TiltedBlock();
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

}  // namespace
