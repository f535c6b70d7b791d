// Measure the tilt, level the picture, find the borders.
#include "geometry/level_symbol.h"

#include <cmath>
#include <cstddef>

#include "core/memory.h"
#include "geometry/border_search.h"
#include "geometry/rotation.h"
#include "geometry/skew_estimate.h"
#include "geometry/trig_tables.h"

namespace bz {

namespace {

// Skew angle of the unturned picture as the vote's angle index, or -1
// when the vote could not run. The profile lives only for this step.
int32_t MeasureSkew(GreyView picture, int32_t* angleIndex) {
    ScratchArray<int32_t> profile(static_cast<std::size_t>(picture.width));
    if (!profile) return -1;
    TopEdgeProfile(picture, profile.get());
    double degrees = 0.0;
    return EstimateSkew(profile.get(), picture.width, picture.height, &degrees, angleIndex);
}

}  // namespace

Status LevelSymbol(GreyView source, GreyImage levelled, Borders* borders,
                   SineCosine* turnOut) {
    int32_t angleIndex = 0;
    if (MeasureSkew(source, &angleIndex) < 0) return Status::Failed;

    // A level top edge reads 90 degrees; turning by the difference levels
    // it. The turn's sine and cosine come from the table, computed from the
    // angle in degrees as (degrees - 90) x 0.01745329251993889 radians.
    SineCosine turn{};
    if (!LevellingTurn(angleIndex, &turn)) {
        const double rotation = LevellingTurnDegrees(angleIndex) * kDegreeToRadian;
        turn = SineCosine{std::sin(rotation), std::cos(rotation)};
    }
    // Only a turn in place can fail (without its copy of the source); the
    // picture then stays as it was.
    RotateImageBy(source, levelled.data, turn.sine, turn.cosine, source.width * 0.5,
                  source.height * 0.5);
    if (turnOut != nullptr) *turnOut = turn;

    const GreyView view = levelled.view();
    borders->left = FindLeftBorder(view);
    borders->top = FindTopBorder(view);
    borders->right = FindRightBorder(view);
    borders->bottom = FindBottomBorder(view);
    return Status::Ok;
}

}  // namespace bz
