// The pictures of one fixed symbol: the scaling series and the level-8
// symbol with errors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "peer_pictures.h"
#include "support/scene_render.h"

namespace bzbench {

namespace {

// Draws grid, upright or turned, centred on a white picture, black on white.
bztest::GreyPicture Draw(const bztest::ModuleGrid& grid, int width, int height,
                         double moduleWidth, double angleDegrees) {
    bztest::Placement placement;
    placement.centerX = width / 2.0;
    placement.centerY = height / 2.0;
    placement.moduleWidth = moduleWidth;
    placement.angleDegrees = angleDegrees;
    // All corner offsets are zero, so the symbol is placed without distortion, only scaled and
    // turned.
    const double noOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bztest::SceneCanvas canvas(width, height, 255);
    canvas.DrawAt(grid, bztest::PlacementQuad(grid, placement, noOffsets, 0), placement.quietZone,
                  0, 255);
    // The canvas ends with this call, so its picture can be moved out.
    return std::move(canvas.picture());
}

// The text depends on length and seed alone, which keeps the payloads built from it the same on
// every run.
std::string Letters(int length, uint32_t seed) {
    bztest::SceneRandom random(seed);
    std::string text;
    for (int k = 0; k < length; ++k) text.push_back(static_cast<char>('A' + random.Between(0, 25)));
    return text;
}

}  // namespace

BenchPicture ScaledPicture(double megapixels, double angleDegrees) {
    BenchPicture out;
    bztest::SymbolRequest request;
    request.payload = "BzDecode scaling series: one symbol, from 0.3 to 16 megapixels. " + Letters(60, 7);
    request.dataColumns = 6;
    request.ecLevel = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::EncodePdf417(request, &symbol, &error)) return out;
    const bztest::ModuleGrid grid = bztest::GridOf(symbol, 3.0);
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4.0 / 3.0)));
    const int height = static_cast<int>(std::lround(width * 3.0 / 4.0));
    // The module width follows the picture's width, so the symbol keeps its share at every size:
    // 2400 of 4000 pixels. It may be fractional.
    out.picture = Draw(grid, width, height, 0.6 * width / grid.columns, angleDegrees);
    out.payload = request.payload;
    char label[64];
    std::snprintf(label, sizeof label, "%d x %d, %.0f degrees", width, height, angleDegrees);
    out.label = label;
    return out;
}

// The payload is fixed, so the seed decides only which codewords are replaced and by what. If the
// symbol cannot be encoded or too few errors can be placed, the result has no pixels, which
// PrintWorstCase tests for.
BenchPicture LevelEightPicture(int errors, uint32_t seed) {
    BenchPicture out;
    bztest::SymbolRequest request;
    request.payload = Letters(300, 8);
    request.dataColumns = 20;
    request.ecLevel = 8;
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::EncodePdf417(request, &symbol, &error)) return out;
    // A codeword column is 17 modules: start pattern, left row indicator,
    // the data columns, right row indicator, stop pattern.
    const bztest::ZintSymbol original = symbol;
    bztest::SceneRandom random(seed);
    // One flag per data-region codeword, row after row. Without it a second hit on the same place
    // would be counted as a new error, though it adds none.
    std::vector<bool> changed(static_cast<size_t>(symbol.rows) * symbol.dataColumns, false);
    int made = 0;
    // Draws that hit a used place or an equal codeword are wasted, so tries are bounded: 255
    // errors allow 25600 of them.
    for (int tries = 0; made < errors && tries < 100 * (errors + 1); ++tries) {
        const int row = random.Between(0, symbol.rows - 1);
        const int column = random.Between(0, symbol.dataColumns - 1);
        const int from = random.Between(0, symbol.dataColumns - 1);
        const size_t at = static_cast<size_t>(row) * symbol.dataColumns + column;
        // The 2 skips the start pattern and left row indicator, so data column 0 begins at module
        // 34. Both patterns are taken from the untouched copy, so a codeword replaced earlier
        // never serves as a source.
        const auto target = original.modules[row].begin() + 17 * (column + 2);
        const auto source = original.modules[row].begin() + 17 * (from + 2);
        // Another pattern of the same row is of the same cluster: a valid
        // codeword of another value, an error rather than an erasure.
        if (changed[at] || std::equal(target, target + 17, source)) continue;
        std::copy(source, source + 17, symbol.modules[row].begin() + 17 * (column + 2));
        changed[at] = true;
        ++made;
    }
    // A picture with fewer errors than its label says would falsify the table, so none is
    // returned.
    if (made < errors) return out;
    const bztest::ModuleGrid grid = bztest::GridOf(symbol, 3.0);
    const double moduleWidth = 2.0;
    // The 8 extra modules leave 4 on each side of the centred symbol, 8 pixels at this module
    // width.
    const int width = static_cast<int>(std::ceil((grid.columns + 8) * moduleWidth));
    const int height = static_cast<int>(std::ceil((grid.rows * grid.rowHeight + 8) * moduleWidth));
    out.picture = Draw(grid, width, height, moduleWidth, 0.0);
    out.payload = request.payload;
    out.label = std::to_string(errors) + " errors";
    return out;
}

}  // namespace bzbench
