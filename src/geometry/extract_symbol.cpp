// The extraction sequence: measure the tilt, level the picture, find the
// borders, lay the grid and measure every codeword.
#include "geometry/extract_symbol.h"

#include "api/memory.h"
#include "geometry/border_search.h"
#include "geometry/rotation.h"
#include "geometry/skew_estimate.h"
#include "sampling/pattern_measurement.h"
#include "sampling/segmentation.h"

namespace bz {

namespace {

// Skew angle in degrees of the unrotated picture, or -1 when the vote
// could not run. The profile lives only for this step.
int32_t MeasureSkew(const uint8_t* image, int32_t width, int32_t height, double* angle) {
    ScratchArray<int32_t> profile(static_cast<size_t>(width));
    if (!profile) return -1;
    TopEdgeProfile(image, width, height, profile.get());
    return EstimateSkew(profile.get(), width, height, angle);
}

}  // namespace

int32_t ExtractSymbol(uint8_t* image, int32_t width, int32_t height, SymbolLayout* layout,
                      int32_t* patternMatrix) {
    double skewDegrees = 0.0;
    if (MeasureSkew(image, width, height, &skewDegrees) < 0) return -1;

    // A level top edge reads 90 degrees; turning by the difference levels
    // it. A failed rotation leaves the picture as it was and is not fatal.
    const double rotation = (skewDegrees - 90.0) * kDegreeToRadian;
    RotateImage(image, width, height, image, rotation, width * 0.5, height * 0.5);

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
