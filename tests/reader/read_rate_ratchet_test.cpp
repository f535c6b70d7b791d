// Read-rate ratchet: seeded scenes of every category (tests/support's scene
// generator) are read by the engine and by the decoder, and the symbols
// each reads exactly must not fall below the counts recorded here. Neither
// reader may ever report a wrong payload, nor bytes from a picture without
// a symbol; a payload counts only in the format the scene's truth names.
// Of the macro files, the engine's joins (bzreader::MergeSequence over the
// symbols of all the file's pictures) must hold their floor too, and none
// may join to other bytes.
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
#include "support/picture_reads.h"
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
    int engineJoined = 0;  // macro files the engine's reads join exactly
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
    {SceneCategory::CutCorner, 20, 5, kPhotoPictures},
    {SceneCategory::Mirrored, 20, 0},
    {SceneCategory::NoSymbolText, 0, 0},
    {SceneCategory::NoSymbolLinear, 0, 0},
    {SceneCategory::NoSymbolQr, 0, 0},
    {SceneCategory::NoSymbolDataMatrix, 0, 0},
    {SceneCategory::NoSymbolAztec, 0, 0},
    {SceneCategory::NoSymbolClutter, 0, 0},
    // MicroPDF417 was a code not to read here; now its symbols are to be
    // read (and never misread), like the rest of the family below.
    {SceneCategory::MicroPdf417AnyAngle, 20, 0},
    // The rest of the family, upright, turned and photographed, as the
    // engine read it when the categories came (the stacked category has 63
    // symbols in its 20 pictures, the macro files 64 segments of 20 files);
    // raised as each member's reader came.
    {SceneCategory::Compact, 20, 0},
    {SceneCategory::MicroQuietZones, 20, 0},
    {SceneCategory::OneSided, 20, 0},
    {SceneCategory::Thin, 20, 3},
    {SceneCategory::Stacked, 49, 0},
    {SceneCategory::MacroFile, 64, 12, kPicturesPerCategory, 20},
};

struct Tally {
    int symbols = 0;
    int files = 0;
    int engineJoined = 0;
    int engineWrongJoins = 0;
    int engineExact = 0;
    int engineWrong = 0;
    int decoderExact = 0;
    int decoderWrong = 0;
    std::vector<std::string> wrongReports;  // what went wrong, for the failure message
};

// What the engine read of every picture of a scene.
std::vector<bzreader::ReadResult> EngineResults(const bztest::Scene& scene, bool single) {
    std::vector<bzreader::ReadResult> read;
    for (int p = 0; p < bztest::ScenePictureCount(scene); ++p) {
        const bzreader::GreyView view = bztest::ViewOf(bztest::ScenePicture(scene, p));
        std::vector<bzreader::ReadResult> results;
        if (single) results.push_back(bzreader::Read(view));
        else results = bzreader::ReadAll(view);
        for (bzreader::ReadResult& result : results)
            if (result.status == bzreader::Status::Ok) read.push_back(std::move(result));
    }
    return read;
}

std::vector<std::string> DecoderPayloads(const bztest::Scene& scene) {
    std::vector<std::string> payloads;
    for (int p = 0; p < bztest::ScenePictureCount(scene); ++p) {
        const bztest::GreyPicture& picture = bztest::ScenePicture(scene, p);
        std::vector<uint8_t> pixels = picture.pixels;
        bztest::FiveFunctionsRead read = bztest::DecodeWithFiveFunctions(pixels.data(), picture.width, picture.height);
        if (read.code == BzOk) payloads.push_back(std::move(read.payload));
    }
    return payloads;
}

// The engine's symbols joined into files: how many come out as one of the
// scene's files exactly, and how many as other bytes.
void CountJoins(const bztest::Scene& scene, const std::vector<bzreader::ReadResult>& read, Tally* tally) {
    std::vector<bool> taken(scene.files.size(), false);
    for (const bzreader::MergedFile& file : bzreader::MergeSequence(read)) {
        if (file.status != bzreader::MergeStatus::Ok) continue;
        const std::string bytes(file.payload.begin(), file.payload.end());
        bool found = false;
        for (size_t f = 0; f < scene.files.size() && !found; ++f) {
            if (taken[f] || scene.files[f].bytes != bytes || scene.files[f].fileId != file.fileId) continue;
            taken[f] = found = true;
        }
        ++(found ? tally->engineJoined : tally->engineWrongJoins);
    }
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
        const bool single = bztest::SceneCategoryHasOneSymbol(category);
        for (int i = 0; i < PicturesOf(category); ++i) {
            const bztest::Scene scene =
                bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
            tally.symbols += static_cast<int>(scene.symbols.size());
            tally.files += static_cast<int>(scene.files.size());
            const std::vector<bzreader::ReadResult> read = EngineResults(scene, single);
            std::vector<std::string> payloads;
            std::vector<uint32_t> formats;
            for (const bzreader::ReadResult& result : read) {
                payloads.emplace_back(result.payload.begin(), result.payload.end());
                formats.push_back(bztest::FamilyFlagOf(result.format));
            }
            if (!scene.files.empty()) CountJoins(scene, read, &tally);
            const bztest::ReadScore engine = bztest::ScoreReads(scene, payloads, formats);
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
        std::printf("ratchet %s: engine %d decoder %d (of %d symbols)",
                    bztest::SceneCategoryName(category), tally.engineExact, tally.decoderExact,
                    tally.symbols);
        if (tally.files > 0)
            std::printf(", engine joined %d (of %d files)", tally.engineJoined, tally.files);
        std::printf("\n");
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
        } else if (!bztest::SceneCategoryHasOneSymbol(floor.category)) {
            EXPECT_GE(tally.symbols, 2 * floor.pictures) << name;
        } else {
            EXPECT_EQ(tally.symbols, floor.pictures) << name;
        }
        EXPECT_EQ(tally.files, floor.category == SceneCategory::MacroFile ? floor.pictures : 0) << name;

        EXPECT_GE(tally.engineExact, floor.engineExact) << name << ": the engine";
        EXPECT_GE(tally.decoderExact, floor.decoderExact) << name << ": the decoder";
        EXPECT_GE(tally.engineJoined, floor.engineJoined) << name << ": the engine's joins";
        EXPECT_EQ(tally.engineWrongJoins, 0) << name << ": the engine's joins";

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
        ASSERT_EQ(a.morePictures.size(), b.morePictures.size());
        for (size_t p = 0; p < a.morePictures.size(); ++p)
            EXPECT_EQ(a.morePictures[p].pixels, b.morePictures[p].pixels);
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

// Categories whose symbols show a start pattern's 8-module bar in a quiet
// zone of at least a module: not MicroPDF417 (a row address pattern, quiet
// zones down to none), not a symbol cut on its start side, nor one whose
// neighbour may touch it.
bool StartBarInAQuietZone(SceneCategory category) {
    return category != SceneCategory::MicroPdf417AnyAngle && category != SceneCategory::MicroQuietZones &&
           category != SceneCategory::OneSided && category != SceneCategory::Stacked;
}

// The true corners lie inside the picture, and the picture is dark (light
// on dark: light) at the start pattern's first bar, just inside the left
// edge halfway down (where no cut-off corner reaches), and light (dark)
// one module further out, in the quiet zone.
TEST(ReadRateScenes, TrueCornersMarkTheSymbolsOuterEdges) {
    for (SceneCategory category : bztest::AllSceneCategories()) {
        if (!bztest::SceneCategoryHasSymbols(category) || !StartBarInAQuietZone(category)) continue;
        for (int i = 0; i < 5; ++i) {
            const bztest::Scene scene =
                bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
            for (const bztest::TrueSymbol& symbol : scene.symbols) {
                const bztest::GreyPicture& p = bztest::ScenePicture(scene, symbol.picture);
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

namespace {

// A true symbol's corners as module coordinates: the width and height of
// the quadrilateral they make, in pixels (the mean of opposite sides).
double QuadWidth(const bztest::Quad& q) {
    return (std::hypot(q.corners[1].x - q.corners[0].x, q.corners[1].y - q.corners[0].y) +
            std::hypot(q.corners[2].x - q.corners[3].x, q.corners[2].y - q.corners[3].y)) / 2;
}

bool OnlyBlackAndWhite(const bztest::GreyPicture& picture) {
    for (uint8_t pixel : picture.pixels)
        if (pixel != 0 && pixel != 255) return false;
    return true;
}

// What every scene of one of the family's categories holds, across the
// ratchet's pictures of it.
struct Census {
    int scenes = 0;
    int symbols = 0;
    int upright = 0, turned = 0;  // by the angle: exactly 0, or beyond 15 degrees
    int oneBit = 0;
    int cutLeft = 0, cutRight = 0, cutIntoData = 0;
    int quietZones[4] = {0, 0, 0, 0};
    int touching = 0;           // symbols with no quiet zone of their own (stacked)
    int severalPictures = 0;    // macro files over more than one picture
    int severalInOne = 0;       // pictures that hold more than one segment
};

// Counts into *out (a function of its own so that ASSERT can leave it).
void Count(SceneCategory category, Census* out) {
    Census& census = *out;
    for (int i = 0; i < kPicturesPerCategory; ++i) {
        const bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
        const std::string where = std::string(bztest::SceneCategoryName(category)) + " " + std::to_string(i);
        ++census.scenes;
        census.symbols += static_cast<int>(scene.symbols.size());
        std::vector<int> perPicture(static_cast<size_t>(bztest::ScenePictureCount(scene)), 0);
        for (const bztest::TrueSymbol& symbol : scene.symbols) {
            EXPECT_GE(symbol.picture, 0) << where;
            EXPECT_LT(symbol.picture, bztest::ScenePictureCount(scene)) << where;
            if (symbol.picture >= 0 && symbol.picture < bztest::ScenePictureCount(scene))
                ++perPicture[static_cast<size_t>(symbol.picture)];
            const double angle = std::fmod(symbol.angleDegrees + 360.0, 360.0);
            if (symbol.angleDegrees == 0.0) ++census.upright;
            else if (angle > 15.0 && angle < 345.0) ++census.turned;
            census.oneBit += symbol.oneBit;
            if (symbol.oneBit) {
                EXPECT_TRUE(OnlyBlackAndWhite(bztest::ScenePicture(scene, symbol.picture))) << where;
            }
            if (symbol.quietZone >= 0 && symbol.quietZone < 4) ++census.quietZones[symbol.quietZone];
            census.touching += symbol.quietZone == 0;
            // The corners span the symbol's modules: 17 (c + 4) + 1 of them for
            // PDF417 (c + 2 for compact), the cut part included.
            const int modules = symbol.format == bztest::ZintFamily::Compact ? 17 * (symbol.dataColumns + 2) + 1
                                : symbol.format == bztest::ZintFamily::Pdf417 ? 17 * (symbol.dataColumns + 4) + 1
                                                                              : 0;
            if (modules > 0) {
                EXPECT_NEAR(QuadWidth(symbol.corners) / symbol.moduleWidth, modules, 0.1 * modules) << where;
            }
            if (symbol.cutSide != 0) {
                (symbol.cutSide < 0 ? census.cutLeft : census.cutRight) += 1;
                census.cutIntoData += symbol.damagedCodewords > 0;
                // What the cut took of the data: a column (a codeword a row)
                // or nothing, within the check codewords minus 2.
                EXPECT_TRUE(symbol.damagedCodewords == 0 || symbol.damagedCodewords == symbol.rows) << where;
                EXPECT_LE(symbol.damagedCodewords, (2 << symbol.ecLevel) - 2) << where;
            }
        }
        for (int count : perPicture) {
            EXPECT_GE(count, 1) << where << ": a picture without a symbol";
            census.severalInOne += count > 1;
        }
        census.severalPictures += bztest::ScenePictureCount(scene) > 1;
        // A file's segments, in index order, give its bytes.
        for (const bztest::TrueFile& file : scene.files) {
            std::vector<const bztest::TrueSymbol*> segments(static_cast<size_t>(file.segmentCount), nullptr);
            for (const bztest::TrueSymbol& symbol : scene.symbols) {
                EXPECT_EQ(symbol.segmentCount, file.segmentCount) << where;
                ASSERT_GE(symbol.segmentIndex, 0) << where;
                ASSERT_LT(symbol.segmentIndex, file.segmentCount) << where;
                EXPECT_EQ(segments[static_cast<size_t>(symbol.segmentIndex)], nullptr) << where;
                segments[static_cast<size_t>(symbol.segmentIndex)] = &symbol;
            }
            std::string joined;
            for (const bztest::TrueSymbol* segment : segments) {
                ASSERT_NE(segment, nullptr) << where;
                joined += segment->payload;
            }
            EXPECT_EQ(joined, file.bytes) << where;
        }
    }
}

// Each family category holds what it says: its format, upright and turned
// pictures, and its own kind of difficulty.
TEST(ReadRateScenes, FamilyCategoriesHoldWhatTheySay) {
    struct Expectation {
        SceneCategory category;
        bztest::ZintFamily format;
        int minSymbols, maxSymbols;  // per scene
    };
    const Expectation table[] = {
        {SceneCategory::MicroPdf417AnyAngle, bztest::ZintFamily::Micro, 1, 1},
        {SceneCategory::Compact, bztest::ZintFamily::Compact, 1, 1},
        {SceneCategory::MicroQuietZones, bztest::ZintFamily::Micro, 1, 1},
        {SceneCategory::OneSided, bztest::ZintFamily::Pdf417, 1, 1},
        {SceneCategory::Thin, bztest::ZintFamily::Pdf417, 1, 1},
        {SceneCategory::Stacked, bztest::ZintFamily::Pdf417, 2, 4},
        {SceneCategory::MacroFile, bztest::ZintFamily::Pdf417, 2, 4},
    };
    for (const Expectation& e : table) {
        const char* name = bztest::SceneCategoryName(e.category);
        for (int i = 0; i < kPicturesPerCategory; ++i) {
            const bztest::Scene scene = bztest::MakeScene(e.category, bztest::SceneSeed(kRunSeed, e.category, i));
            EXPECT_GE(static_cast<int>(scene.symbols.size()), e.minSymbols) << name << " " << i;
            EXPECT_LE(static_cast<int>(scene.symbols.size()), e.maxSymbols) << name << " " << i;
            for (const bztest::TrueSymbol& symbol : scene.symbols) {
                EXPECT_EQ(symbol.format, e.format) << name << " " << i;
                if (e.category == SceneCategory::Thin) {
                    EXPECT_GE(symbol.rows, 3) << i;
                    EXPECT_LE(symbol.rows, 6) << i;
                    EXPECT_GE(symbol.moduleWidth, 1.3) << i;
                    EXPECT_LE(symbol.moduleWidth, 2.5) << i;
                }
            }
        }
        Census census;
        Count(e.category, &census);
        if (HasFatalFailure()) return;
        if (e.category != SceneCategory::MicroPdf417AnyAngle) {
            EXPECT_GT(census.upright, 0) << name;
            EXPECT_GT(census.turned, 0) << name;
        }
        switch (e.category) {
        case SceneCategory::MicroQuietZones:
            for (int q = 0; q < 4; ++q) EXPECT_GT(census.quietZones[q], 0) << name << ": quiet zone " << q;
            break;
        case SceneCategory::OneSided:
            EXPECT_GT(census.cutLeft, 0);
            EXPECT_GT(census.cutRight, 0);
            EXPECT_GT(census.cutIntoData, 0);
            EXPECT_EQ(census.cutLeft + census.cutRight, census.symbols);
            break;
        case SceneCategory::Thin:
            EXPECT_GT(census.oneBit, 0);
            EXPECT_LT(census.oneBit, census.symbols);
            break;
        case SceneCategory::Stacked:
            EXPECT_GT(census.touching, 0);
            EXPECT_LT(census.touching, census.symbols);
            break;
        case SceneCategory::MacroFile:
            EXPECT_GT(census.severalPictures, 0);
            EXPECT_GT(census.severalInOne, 0);
            break;
        default:
            break;
        }
    }
}

}  // namespace
