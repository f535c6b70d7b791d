// Read-rate ratchet: seeded scenes of every category (tests/support's scene
// generator) are read by the engine and by the decoder, and the symbols
// each reads exactly must not fall below the counts recorded here. Neither
// reader may ever report a wrong payload, nor bytes from a picture without
// a symbol.
//
// Raising a floor: run this test, take the counts it prints for a category
// ("ratchet <category>: engine E decoder D") and write them into the table.
// A floor is never lowered to make a change pass. bench/read_rate.cpp
// measures the same categories on more pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "bzreader.h"
#include "support/scene_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

using bztest::SceneCategory;

constexpr int kPicturesPerCategory = 20;
constexpr uint32_t kRunSeed = 417;

struct Floor {
    SceneCategory category;
    int engineExact;   // symbols the engine must read exactly, of the category's 20 pictures
    int decoderExact;  // the same for the decoder
};

// Symbols read exactly with kRunSeed and 20 pictures per category (the
// several-symbols category has 58 symbols in its 20 pictures), as first
// measured with the engine's Read and ReadAll at their default options.
const Floor kFloors[] = {
    {SceneCategory::Upright, 20, 18},
    {SceneCategory::Tilted, 20, 17},
    {SceneCategory::AnyAngle, 20, 2},
    {SceneCategory::Perspective, 19, 0},
    {SceneCategory::ThreeRows, 20, 5},
    {SceneCategory::SmallModules, 17, 2},
    {SceneCategory::LightOnDark, 20, 0},
    {SceneCategory::Several, 57, 12},
    {SceneCategory::NoSymbolText, 0, 0},
    {SceneCategory::NoSymbolLinear, 0, 0},
    {SceneCategory::NoSymbolQr, 0, 0},
    {SceneCategory::NoSymbolDataMatrix, 0, 0},
    {SceneCategory::NoSymbolAztec, 0, 0},
    {SceneCategory::NoSymbolMicroPdf417, 0, 0},
    {SceneCategory::NoSymbolClutter, 0, 0},
};

struct Tally {
    int symbols = 0;
    int engineExact = 0;
    int engineWrong = 0;
    int decoderExact = 0;
    int decoderWrong = 0;
    std::vector<std::string> wrongReports;  // what went wrong, for the failure message
};

std::vector<std::string> EnginePayloads(const bztest::Scene& scene, bool single) {
    bzreader::GreyView view;
    view.data = scene.picture.pixels.data();
    view.width = scene.picture.width;
    view.height = scene.picture.height;
    view.stride = scene.picture.width;
    std::vector<std::string> payloads;
    if (single) {
        const bzreader::ReadResult result = bzreader::Read(view);
        if (result.status == bzreader::Status::Ok)
            payloads.emplace_back(result.payload.begin(), result.payload.end());
    } else {
        for (const bzreader::ReadResult& result : bzreader::ReadAll(view))
            if (result.status == bzreader::Status::Ok)
                payloads.emplace_back(result.payload.begin(), result.payload.end());
    }
    return payloads;
}

std::vector<std::string> DecoderPayloads(const bztest::Scene& scene) {
    std::vector<uint8_t> pixels = scene.picture.pixels;
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = scene.picture.width;
    record.height = scene.picture.height;
    std::vector<std::string> payloads;
    if (BzPDF417Decode(&record) == BzOk)
        payloads.emplace_back(reinterpret_cast<const char*>(record.data),
                              static_cast<size_t>(record.dataLength));
    BzPDF417Init(&record);
    return payloads;
}

// The readers' tallies of every category.
std::map<SceneCategory, Tally> MeasureAll() {
    std::map<SceneCategory, Tally> tallies;
    for (SceneCategory category : bztest::AllSceneCategories()) {
        Tally& tally = tallies[category];
        const bool single =
            bztest::SceneCategoryHasSymbols(category) && category != SceneCategory::Several;
        for (int i = 0; i < kPicturesPerCategory; ++i) {
            const bztest::Scene scene =
                bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
            tally.symbols += static_cast<int>(scene.symbols.size());
            const bztest::ReadScore engine = bztest::ScoreReads(scene, EnginePayloads(scene, single));
            const bztest::ReadScore decoder = bztest::ScoreReads(scene, DecoderPayloads(scene));
            tally.engineExact += engine.exact;
            tally.engineWrong += engine.wrong;
            tally.decoderExact += decoder.exact;
            tally.decoderWrong += decoder.wrong;
            if (engine.wrong || decoder.wrong) {
                char note[96];
                std::snprintf(note, sizeof note, "picture %d: engine %d wrong, decoder %d wrong", i,
                              engine.wrong, decoder.wrong);
                tally.wrongReports.push_back(note);
            }
        }
        std::printf("ratchet %s: engine %d decoder %d (of %d symbols)\n",
                    bztest::SceneCategoryName(category), tally.engineExact, tally.decoderExact,
                    tally.symbols);
    }
    return tallies;
}

// Optimised builds only: sanitizers and -O0 make every reader many times
// slower.
#if defined(__SANITIZE_ADDRESS__)
#define BZ_RATCHET_TIMED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BZ_RATCHET_TIMED 0
#endif
#endif
#if !defined(BZ_RATCHET_TIMED)
#if defined(__OPTIMIZE__)
#define BZ_RATCHET_TIMED 1
#else
#define BZ_RATCHET_TIMED 0
#endif
#endif

TEST(ReadRateRatchet, TheTableHasOneFloorForEveryCategory) {
    std::map<SceneCategory, int> seen;
    for (const Floor& floor : kFloors) ++seen[floor.category];
    for (SceneCategory category : bztest::AllSceneCategories())
        EXPECT_EQ(seen[category], 1) << bztest::SceneCategoryName(category);
    EXPECT_EQ(seen.size(), bztest::AllSceneCategories().size());
}

// One test, so that the set is read once however the tests are run (each
// test of this program runs in a process of its own under CTest).
TEST(ReadRateRatchet, ExactReadsHoldTheirFloorsWithNoWrongPayloadsOrFalsePositives) {
    const auto start = std::chrono::steady_clock::now();
    const std::map<SceneCategory, Tally> tallies = MeasureAll();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ratchet: %.1f s for %d pictures\n", seconds,
                kPicturesPerCategory * static_cast<int>(tallies.size()));

    for (const Floor& floor : kFloors) {
        const char* name = bztest::SceneCategoryName(floor.category);
        const Tally& tally = tallies.at(floor.category);
        // The scenes hold what their category says.
        if (!bztest::SceneCategoryHasSymbols(floor.category)) {
            EXPECT_EQ(tally.symbols, 0) << name;
        } else if (floor.category == SceneCategory::Several) {
            EXPECT_GE(tally.symbols, 2 * kPicturesPerCategory) << name;
        } else {
            EXPECT_EQ(tally.symbols, kPicturesPerCategory) << name;
        }

        EXPECT_GE(tally.engineExact, floor.engineExact) << name << ": the engine";
        EXPECT_GE(tally.decoderExact, floor.decoderExact) << name << ": the decoder";

        // On pictures without a symbol every payload is a false positive.
        std::string notes;
        for (const std::string& note : tally.wrongReports) notes += "\n  " + note;
        EXPECT_EQ(tally.engineWrong, 0) << name << ": the engine" << notes;
        EXPECT_EQ(tally.decoderWrong, 0) << name << ": the decoder" << notes;
    }
    if (BZ_RATCHET_TIMED) {
        EXPECT_LT(seconds, 20.0);
    }
}

// The floors mean something only if a seed makes the same scene each time.
TEST(ReadRateScenes, TheSameSeedMakesTheSameSceneAndAnotherSeedAnother) {
    for (SceneCategory category : bztest::AllSceneCategories()) {
        const bztest::Scene a = bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, 3));
        const bztest::Scene b = bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, 3));
        const bztest::Scene c = bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, 4));
        ASSERT_GT(a.picture.width, 0) << bztest::SceneCategoryName(category);
        EXPECT_EQ(a.picture.width, b.picture.width);
        EXPECT_EQ(a.picture.height, b.picture.height);
        EXPECT_EQ(a.picture.pixels, b.picture.pixels) << bztest::SceneCategoryName(category);
        ASSERT_EQ(a.symbols.size(), b.symbols.size());
        for (size_t i = 0; i < a.symbols.size(); ++i) EXPECT_EQ(a.symbols[i].payload, b.symbols[i].payload);
        EXPECT_NE(a.picture.pixels, c.picture.pixels) << bztest::SceneCategoryName(category);
    }
}

// The true corners lie inside the picture, and the picture is dark (light
// on dark: light) at the start pattern's first bar, just inside the
// top-left corner, and at the ground's grey well outside the symbol.
TEST(ReadRateScenes, TrueCornersMarkTheSymbolsOuterEdges) {
    for (SceneCategory category : bztest::AllSceneCategories()) {
        if (!bztest::SceneCategoryHasSymbols(category)) continue;
        for (int i = 0; i < 5; ++i) {
            const bztest::Scene scene =
                bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
            const bztest::GreyPicture& p = scene.picture;
            for (const bztest::TrueSymbol& symbol : scene.symbols) {
                const bztest::ScenePoint* q = symbol.corners.corners;
                for (int k = 0; k < 4; ++k) {
                    EXPECT_GE(q[k].x, 0.0);
                    EXPECT_GE(q[k].y, 0.0);
                    EXPECT_LE(q[k].x, p.width);
                    EXPECT_LE(q[k].y, p.height);
                }
                // A point a quarter of the way from the top-left to the
                // bottom-left corner, nudged two modules towards the
                // top-right one: inside the start pattern's 8-module bar.
                const double ux = (q[1].x - q[0].x), uy = (q[1].y - q[0].y);
                const double length = std::hypot(ux, uy);
                const double along = 2.0 * symbol.moduleWidth / length;
                const double x = q[0].x + 0.25 * (q[3].x - q[0].x) + along * ux;
                const double y = q[0].y + 0.25 * (q[3].y - q[0].y) + along * uy;
                const uint8_t bar = p.pixels[static_cast<size_t>(y) * p.width + static_cast<size_t>(x)];
                const uint8_t corner = p.pixels[0];
                if (scene.lightOnDark) {
                    EXPECT_GT(bar, corner + 60) << bztest::SceneCategoryName(category) << " " << i;
                } else {
                    EXPECT_LT(bar + 60, corner) << bztest::SceneCategoryName(category) << " " << i;
                }
            }
        }
    }
}

}  // namespace
