// The extraction sequence: measure the tilt, level the picture, find the
// borders, lay the grid and measure every codeword.
#include "geometry/extract_symbol.h"

#include <cmath>

#include "api/memory.h"
#include "geometry/border_search.h"
#include "geometry/rotation.h"
#include "geometry/skew_estimate.h"
#include "geometry/trig_tables.h"
#include "sampling/pattern_measurement.h"
#include "sampling/segmentation.h"

namespace bz {

namespace {

// Skew angle of the unrotated picture as the vote's angle index, or -1
// when the vote could not run. The profile lives only for this step.
int32_t MeasureSkew(const uint8_t* image, int32_t width, int32_t height, int32_t* angleIndex) {
    ScratchArray<int32_t> profile(static_cast<size_t>(width));
    if (!profile) return -1;
    TopEdgeProfile(image, width, height, profile.get());
    double degrees = 0.0;
    return EstimateSkew(profile.get(), width, height, &degrees, angleIndex);
}

}  // namespace

int32_t ExtractSymbol(uint8_t* image, int32_t width, int32_t height, SymbolLayout* layout,
                      int32_t* patternMatrix) {
    int32_t angleIndex = 0;
    if (MeasureSkew(image, width, height, &angleIndex) < 0) return -1;

    // A level top edge reads 90 degrees; turning by the difference levels
    // it. A failed rotation leaves the picture as it was and is not fatal.
    // The turn's sine and cosine come from the table, computed from the
    // angle in degrees as (degrees - 90) x 0.01745329251993889 radians.
    SineCosine turn{};
    if (!LevellingTurn(angleIndex, &turn)) {
        const double rotation = LevellingTurnDegrees(angleIndex) * kDegreeToRadian;
        turn = SineCosine{std::sin(rotation), std::cos(rotation)};
    }
    RotateImageBy(image, width, height, image, turn.sine, turn.cosine, width * 0.5,
                  height * 0.5);

    const int32_t left = FindLeftBorder(image, width, height);
    const int32_t top = FindTopBorder(image, width, height);
    const int32_t right = FindRightBorder(image, width, height);
    const int32_t bottom = FindBottomBorder(image, width, height);

    if (SegmentSymbol(image, width, height, left, top, right, bottom, layout) != 1) return -1;

    // Fixed working storage: SegmentSymbol keeps rows and columns within
    // the legal symbol limits, far below these capacities.
    int32_t columnPositions[kPositionCapacity];
    int32_t rowPositions[kPositionCapacity];
    FindColumnPositions(image, width, height, left, top, layout, columnPositions);
    FindRowPositions(image, width, height, left, top, layout, rowPositions);

    if (MeasurePatterns(image, width, height, rowPositions, columnPositions, layout,
                        patternMatrix) == -1)
        return -1;
    return 1;
}

}  // namespace bz
