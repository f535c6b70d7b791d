// What the engine's MicroPDF417 step costs on pictures without a symbol:
// the session's steps before it run outside the timing, then
// ReadSession::MicroScan alone (its coarse scan, the fine scans and reads
// of what that finds). Pictures: paper, photo-like shading, text-like
// print and clutter of 1000 x 1000 pixels, clutter at 2000 x 2000; the
// counter ms_per_mp is the step's time per megapixel (the target: about 5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "bzreader.h"
#include "reader/budget.h"
#include "reader/read_session.h"
#include "support/scene_render.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rectangles, lines, discs and groups of stripes in every grey, then noise:
// one item per 5000 pixels.
bztest::GreyPicture Clutter(int side, uint32_t seed) {
    bztest::SceneRandom random(seed);
    bztest::SceneCanvas canvas(side, side, static_cast<uint8_t>(random.Between(150, 255)));
    for (int i = 0; i < side * side / 5000; ++i) {
        const uint8_t grey = static_cast<uint8_t>(random.Between(0, 255));
        const double x = random.Uniform(0, side), y = random.Uniform(0, side);
        switch (random.Between(0, 3)) {
        case 0:
            canvas.FillRectangle(x, y, random.Uniform(2, 200), random.Uniform(2, 200), random.Uniform(0, 180), grey);
            break;
        case 1:
            canvas.Line(x, y, x + random.Uniform(-300, 300), y + random.Uniform(-300, 300), random.Uniform(1, 6), grey);
            break;
        case 2:
            canvas.FillDisc(x, y, random.Uniform(2, 60), grey);
            break;
        default: {
            const double angle = random.Uniform(0, 180), a = angle * kPi / 180.0;
            const double length = random.Uniform(20, 150);
            double along = 0.0;
            for (int k = 0, stripes = random.Between(5, 40); k < stripes; ++k) {
                const double w = random.Uniform(1.0, 8.0);
                if (k % 2 == 0)
                    canvas.FillRectangle(x + (along + w / 2) * std::cos(a), y + (along + w / 2) * std::sin(a), w,
                                         length, angle, grey);
                along += w;
            }
        }
        }
    }
    canvas.AddNoise(10.0, random);
    return canvas.picture();
}

// Lines of glyph-sized strokes and bowls, 12 pixels high, 20 apart.
bztest::GreyPicture Text(int side, uint32_t seed) {
    bztest::SceneRandom random(seed);
    bztest::SceneCanvas canvas(side, side, 235);
    const double glyph = 12.0, stroke = 2.0;
    for (double y = 10; y + glyph < side - 4; y += 20.0) {
        for (double x = 10; x < side - 30;) {
            for (int k = 0, letters = random.Between(1, 9); k < letters && x < side - 30; ++k) {
                const double w = glyph * random.Uniform(0.35, 0.8);
                for (int n = 0, strokes = random.Between(1, 3); n < strokes; ++n) {
                    switch (random.Between(0, 3)) {
                    case 0: {
                        const double sx = x + random.Uniform(0.0, w);
                        canvas.Line(sx, y, sx, y + glyph, stroke, 20);
                        break;
                    }
                    case 1: {
                        const double sy = y + random.Uniform(0.0, glyph);
                        canvas.Line(x, sy, x + w, sy, stroke, 20);
                        break;
                    }
                    case 2:
                        canvas.Line(x, y + glyph, x + w, y, stroke, 20);
                        break;
                    default:
                        canvas.FillDisc(x + w / 2, y + glyph * 0.6, w / 2, 20);
                        canvas.FillDisc(x + w / 2, y + glyph * 0.6, std::max(0.0, w / 2 - stroke), 235);
                        break;
                    }
                }
                x += w + random.Uniform(1.0, 3.0);
            }
            x += glyph * random.Uniform(0.4, 0.9);
        }
    }
    canvas.AddNoise(6.0, random);
    return canvas.picture();
}

// Shading across the picture, large soft discs and blocks, grain.
bztest::GreyPicture PhotoLike(int side, uint32_t seed) {
    bztest::SceneRandom random(seed);
    bztest::SceneCanvas canvas(side, side, 128);
    bztest::GreyPicture& p = canvas.picture();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            p.pixels[static_cast<size_t>(y) * side + x] =
                static_cast<uint8_t>(60 + 120.0 * x / side + 40.0 * std::sin(y * 0.01));
    for (int i = 0; i < side * side / 20000; ++i) {
        const uint8_t grey = static_cast<uint8_t>(random.Between(20, 240));
        const double x = random.Uniform(0, side), y = random.Uniform(0, side);
        if (random.Chance(0.5))
            canvas.FillDisc(x, y, random.Uniform(10, 150), grey);
        else
            canvas.FillRectangle(x, y, random.Uniform(20, 400), random.Uniform(20, 400), random.Uniform(0, 180), grey);
    }
    canvas.AddNoise(12.0, random);
    return canvas.picture();
}

bztest::GreyPicture PictureOf(int64_t which) {
    switch (which) {
    case 0: return bztest::SceneCanvas(1000, 1000, 250).picture();
    case 1: return PhotoLike(1000, 4);
    case 2: return Text(1000, 3);
    case 3: return Clutter(1000, 1);
    default: return Clutter(2000, 7);
    }
}

const char* NameOf(int64_t which) {
    static const char* const kNames[] = {"paper", "photo-like", "text-like", "clutter", "clutter 4 MP"};
    return kNames[which];
}

void BM_MicroScanWithoutSymbol(benchmark::State& state) {
    const bztest::GreyPicture picture = PictureOf(state.range(0));
    const bz::GreyView view{picture.pixels.data(), picture.width, picture.height};
    const bzreader::ReadOptions options;
    double ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const bz::engine::Budget budget(0.0);
        bz::engine::ReadSession session(view, options, budget);
        session.CoarseScan();
        session.MirroredFrames();
        session.MoreDirections();
        session.MirroredFrames();
        session.DecoderAndFullScan();
        session.MirroredFrames();
        session.TwiceSize();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        session.MicroScan();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetLabel(NameOf(state.range(0)));
    const double megapixels = static_cast<double>(picture.width) * picture.height / 1e6;
    state.counters["ms_per_mp"] = ms / static_cast<double>(state.iterations()) / megapixels;
}

BENCHMARK(BM_MicroScanWithoutSymbol)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
