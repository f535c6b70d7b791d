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
constexpr int kPhotoPictures = 20;
constexpr uint32_t kRunSeed = 417;

struct Floor {
    SceneCategory category;
    int engineExact;   // symbols the engine must read exactly, of the category's pictures
    int decoderExact;  // the same for the decoder
    int pictures = kPicturesPerCategory;
};

// Symbols read exactly with kRunSeed and 20 pictures per category (the
// several-symbols category has 58 symbols in its 20 pictures), as first
// measured with the engine's Read and ReadAll at their default options.
const Floor kFloors[] = {
    {SceneCategory::Upright, 20, 18},
    {SceneCategory::Tilted, 20, 17},
    {SceneCategory::AnyAngle, 20, 2},
    {SceneCategory::Perspective, 20, 0},
    {SceneCategory::ThreeRows, 20, 5},
    {SceneCategory::SmallModules, 20, 2},
    {SceneCategory::LightOnDark, 20, 0},
    {SceneCategory::Several, 58, 12},
    // The photo-like categories: the lower of what seeds 417 and 418 gave
    // (bench/read_rate.cpp --count 100 measures them on more).
    {SceneCategory::LightFalloff, 20, 3, kPhotoPictures},
    {SceneCategory::Blur, 20, 18, kPhotoPictures},
    {SceneCategory::GaussianNoise, 20, 17, kPhotoPictures},
    {SceneCategory::Jpeg, 20, 14, kPhotoPictures},
    {SceneCategory::ClutteredGround, 20, 5, kPhotoPictures},
    {SceneCategory::Photo, 20, 0, kPhotoPictures},
    {SceneCategory::TinyModules, 20, 0, kPhotoPictures},
    {SceneCategory::Scratch, 20, 16, kPhotoPictures},
    {SceneCategory::Stain, 20, 14, kPhotoPictures},
    {SceneCategory::CutCorner, 19, 5, kPhotoPictures},
    {SceneCategory::Mirrored, 20, 0},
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

int PicturesOf(SceneCategory category) {
    for (const Floor& floor : kFloors)
        if (floor.category == category) return floor.pictures;
    return kPicturesPerCategory;
}

// The readers' tallies of every category.
std::map<SceneCategory, Tally> MeasureAll() {
    std::map<SceneCategory, Tally> tallies;
    for (SceneCategory category : bztest::AllSceneCategories()) {
        Tally& tally = tallies[category];
        const bool single =
            bztest::SceneCategoryHasSymbols(category) && category != SceneCategory::Several;
        for (int i = 0; i < PicturesOf(category); ++i) {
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
    int pictures = 0;
    for (const Floor& floor : kFloors) pictures += floor.pictures;
    std::printf("ratchet: %.1f s for %d pictures\n", seconds, pictures);

    for (const Floor& floor : kFloors) {
        const char* name = bztest::SceneCategoryName(floor.category);
        const Tally& tally = tallies.at(floor.category);
        // The scenes hold what their category says.
        if (!bztest::SceneCategoryHasSymbols(floor.category)) {
            EXPECT_EQ(tally.symbols, 0) << name;
        } else if (floor.category == SceneCategory::Several) {
            EXPECT_GE(tally.symbols, 2 * floor.pictures) << name;
        } else {
            EXPECT_EQ(tally.symbols, floor.pictures) << name;
        }

        EXPECT_GE(tally.engineExact, floor.engineExact) << name << ": the engine";
        EXPECT_GE(tally.decoderExact, floor.decoderExact) << name << ": the decoder";

        // On pictures without a symbol every payload is a false positive.
        std::string notes;
        for (const std::string& note : tally.wrongReports) notes += "\n  " + note;
        EXPECT_EQ(tally.engineWrong, 0) << name << ": the engine" << notes;
        EXPECT_EQ(tally.decoderWrong, 0) << name << ": the decoder" << notes;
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

// The mean of the 3 x 3 pixels about (x, y).
double MeanAround(const bztest::GreyPicture& p, double x, double y) {
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    double sum = 0.0;
    int n = 0;
    for (int j = cy - 1; j <= cy + 1; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i)
            if (i >= 0 && j >= 0 && i < p.width && j < p.height) {
                sum += p.pixels[static_cast<size_t>(j) * p.width + i];
                ++n;
            }
    return n ? sum / n : -1000.0;
}

// The true corners lie inside the picture, and the picture is dark (light
// on dark: light) at the start pattern's first bar, just inside the left
// edge halfway down (where no cut-off corner reaches), and light (dark)
// one module further out, in the quiet zone.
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
                // Halfway from the top-left to the bottom-left corner,
                // nudged two modules towards the top-right one: inside the
                // start pattern's 8-module bar; nudged one module the other
                // way: the quiet zone.
                const double ux = (q[1].x - q[0].x), uy = (q[1].y - q[0].y);
                const double length = std::hypot(ux, uy);
                const double module = symbol.moduleWidth / length;
                const double x = q[0].x + 0.5 * (q[3].x - q[0].x);
                const double y = q[0].y + 0.5 * (q[3].y - q[0].y);
                const double bar = MeanAround(p, x + 2.0 * module * ux, y + 2.0 * module * uy);
                const double quiet = MeanAround(p, x - module * ux, y - module * uy);
                if (scene.lightOnDark) {
                    EXPECT_GT(bar, quiet + 40) << bztest::SceneCategoryName(category) << " " << i;
                } else {
                    EXPECT_LT(bar + 40, quiet) << bztest::SceneCategoryName(category) << " " << i;
                }
            }
        }
    }
}

// Damage stays within what the error correction mends, 2^level - 1
// codewords, and is there: a scratch crosses every row, a stain touches
// about a tenth of the codewords, a cut-off corner takes at least one.
TEST(ReadRateScenes, DamageTouchesCodewordsWithinTheCorrectionMargin) {
    for (SceneCategory category :
         {SceneCategory::Scratch, SceneCategory::Stain, SceneCategory::CutCorner}) {
        for (int i = 0; i < 20; ++i) {
            const bztest::Scene scene =
                bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
            ASSERT_EQ(scene.symbols.size(), 1u) << bztest::SceneCategoryName(category) << " " << i;
            const bztest::TrueSymbol& symbol = scene.symbols[0];
            const std::string where = std::string(bztest::SceneCategoryName(category)) + " " +
                                      std::to_string(i);
            ASSERT_GE(symbol.ecLevel, 1) << where;
            EXPECT_LE(symbol.damagedCodewords, (1 << symbol.ecLevel) - 1) << where;
            const int codewords = symbol.rows * symbol.dataColumns;
            if (category == SceneCategory::Scratch) {
                EXPECT_GE(symbol.damagedCodewords, symbol.rows) << where;
            } else if (category == SceneCategory::Stain) {
                EXPECT_GE(symbol.damagedCodewords, 1) << where;
                EXPECT_LE(symbol.damagedCodewords, (codewords + 9) / 10 + 1) << where;
                EXPECT_GE(symbol.damagedCodewords * 20, codewords) << where;  // 5 % at least
            } else {
                EXPECT_GE(symbol.damagedCodewords, 1) << where;
            }
        }
    }
}

}  // namespace
