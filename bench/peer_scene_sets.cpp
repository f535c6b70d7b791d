// The picture sets of the medians table: upright, tilted and large.
#include <algorithm>
#include <cmath>
#include <string>

#include "peer_pictures.h"
#include "support/scene_render.h"

namespace bzbench {

namespace {

// Scenes of a read-rate category, in the order of their seeds, kept when
// their longer side fits; the first `count` that do.
std::vector<BenchPicture> ScenesOfSize(bztest::SceneCategory category, uint32_t seed, int count,
                                       int minSide, int maxSide) {
    std::vector<BenchPicture> pictures;
    // Most scenes of these categories fit; the bound only stops a loop
    // that a changed scene generator could make endless.
    for (int index = 0; static_cast<int>(pictures.size()) < count && index < 100 * count; ++index) {
        bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(seed, category, index));
        const int side = std::max(scene.picture.width, scene.picture.height);
        if (scene.symbols.size() != 1 || side < minSide || side > maxSide) continue;
        BenchPicture picture;
        picture.payload = scene.symbols[0].payload;
        picture.label = std::string(bztest::SceneCategoryName(category)) + " #" + std::to_string(index);
        picture.picture = std::move(scene.picture);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

BenchPicture LargePicture(bztest::SceneRandom& random, bool turned) {
    BenchPicture out;
    bztest::SymbolChoice choice;
    choice.maxColumns = 12;
    bztest::SymbolRequest request;
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::RandomPdf417(random, choice, &request, &symbol, &error)) return out;
    const bztest::ModuleGrid grid = bztest::GridOf(symbol, random.Uniform(3.0, 4.0));
    const int width = random.Between(2000, 4000);
    const int height = random.Between(2000, 4000);
    bztest::Placement placement;
    placement.angleDegrees = turned ? random.Uniform(-30.0, 30.0) : 0.0;
    placement.quietZone = random.Between(2, 4);
    // Modules of 6 to 14 pixels, narrower where the turned symbol and its
    // quiet zone would not fit in 90 % of the picture.
    const double a = std::abs(placement.angleDegrees) * 3.14159265358979323846 / 180.0;
    const double w = grid.columns + 2.0 * placement.quietZone;
    const double h = grid.rows * grid.rowHeight + 2.0 * placement.quietZone;
    const double fit = std::min(0.9 * width / (w * std::cos(a) + h * std::sin(a)),
                                0.9 * height / (w * std::sin(a) + h * std::cos(a)));
    placement.moduleWidth = std::min(fit, random.Uniform(6.0, 14.0));
    placement.centerX = width / 2.0 + random.Uniform(-0.02, 0.02) * width;
    placement.centerY = height / 2.0 + random.Uniform(-0.02, 0.02) * height;
    const double noOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t ink = static_cast<uint8_t>(random.Between(0, 60));
    const uint8_t paper = static_cast<uint8_t>(random.Between(190, 255));
    bztest::SceneCanvas canvas(width, height, paper);
    canvas.DrawAt(grid, bztest::PlacementQuad(grid, placement, noOffsets, 0), placement.quietZone,
                  ink, paper);
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    out.picture = std::move(canvas.picture());
    out.payload = request.payload;
    return out;
}

}  // namespace

double Megapixels(const bztest::GreyPicture& picture) {
    return static_cast<double>(picture.width) * picture.height / 1e6;
}

std::vector<BenchPicture> UprightPictures(uint32_t seed, int count) {
    return ScenesOfSize(bztest::SceneCategory::Upright, seed, count, 400, 1000);
}

std::vector<BenchPicture> TiltedPictures(uint32_t seed, int count) {
    return ScenesOfSize(bztest::SceneCategory::Tilted, seed, count, 400, 1000);
}

std::vector<BenchPicture> LargePictures(uint32_t seed, int count) {
    // A stream of its own, apart from the read-rate categories' seeds.
    bztest::SceneRandom random(seed * 0x9E3779B9u + 0x4C415247u);
    std::vector<BenchPicture> pictures;
    for (int index = 0; index < count; ++index) {
        BenchPicture picture = LargePicture(random, index % 2 == 1);
        if (picture.picture.pixels.empty()) continue;
        picture.label = "large #" + std::to_string(index);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace bzbench
