// Measure the tilt, level the picture, find the borders.
#include "geometry/level_symbol.h"

#include <cmath>
#include <cstddef>

#include "core/memory.h"
#include "geometry/border_search.h"
#include "geometry/dark_run_scans.h"
#include "geometry/rotation.h"
#include "geometry/skew_estimate.h"
#include "geometry/trig_tables.h"

namespace bz {

Status LevelSymbol(GreyView source, GreyImage levelled, Borders* borders,
                   SineCosine* turnOut) {
    // The top-edge profile of the unturned picture. It is kept past the
    // vote: after a turn by exactly 0 it gives the top border's profile of
    // the levelled picture but for a few bottom rows. In a picture under 7
    // rows no column can start a run: its profile would be all -1, which
    // votes for nothing whatever the width, so it is taken as a profile of
    // no columns (the vote's result is the same, and a picture one row high
    // and two billion wide needs no eight gigabytes for it).
    const bool columnsCanHoldRuns = RunStartCount(source.height) > 0;
    const int32_t profileColumns = columnsCanHoldRuns ? source.width : 0;
    ScratchArray<int32_t> profile(static_cast<std::size_t>(profileColumns));
    if (!profile) return Status::Failed;
    if (columnsCanHoldRuns) TopEdgeProfile(source, profile.get());
    // A levelled picture apart from the source is not written before the
    // turn: until then its bytes lend the vote their storage (so that a wide
    // picture a few rows high needs no histogram of its own).
    const bool apart = levelled.data != source.data;
    const SpareStorage spare{apart ? levelled.data : nullptr, apart ? levelled.size() : 0};
    int32_t angleIndex = 0;
    double degrees = 0.0;
    if (EstimateSkew(profile.get(), profileColumns, source.height, &degrees, &angleIndex, spare) <
        0)
        return Status::Failed;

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
    FindLeftAndRightBorders(view, &borders->left, &borders->right);
    // A turn by sine 0 and cosine 1 about the centre (whole or half
    // pixels) leaves the picture as it was but for its last row and column,
    // made white except the bottom-right pixel.
    // (An empty vote turns by -90 degrees, so the profile is there.)
    const bool unturned = turn.sine == 0.0 && turn.cosine == 1.0 && columnsCanHoldRuns;
    borders->top = unturned ? FindTopBorderOfWhitenedEdges(view, profile.get())
                            : FindTopBorder(view);
    borders->bottom = FindBottomBorder(view);
    return Status::Ok;
}

}  // namespace bz
