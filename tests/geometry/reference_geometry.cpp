// Written for plainness, not speed: each loop as the stage's rule reads.
#include "geometry/reference_geometry.h"

#include <cmath>
#include <cstddef>

#include "geometry/border_search.h"
#include "geometry/skew_estimate.h"

namespace bztest {

namespace {
constexpr int32_t kAngleCount = 3600;  // tenths of a degree in a full turn
}

int32_t ReferenceEstimateSkew(const int32_t* profile, int32_t width, int32_t height,
                              double* angle, int32_t* angleIndex) {
    const int64_t w = width, h = height;
    // Half the diagonal, cut to a whole number: a 3 x 4 picture has diagonal 5, half is 2.5, so
    // the distances are 0 and 1.
    const int64_t distanceCount =
        static_cast<int64_t>(std::sqrt(static_cast<double>(w * w + h * h)) * 0.5);
    // A 1 x 1 picture gets here, since half of 1.41 is cut to 0. Returning now also keeps the read
    // of cells[0] below from touching an empty vector.
    if (distanceCount == 0) {
        *angle = 0.0;
        *angleIndex = 0;
        return 0;
    }
    // One row of kAngleCount counters per distance, so the cell for (d, j) is d * kAngleCount + j.
    std::vector<int32_t> cells(static_cast<std::size_t>(distanceCount) * kAngleCount, 0);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t y = profile[x];
        // A negative entry marks a column without a run and casts no vote.
        if (y < 0) continue;
        for (int32_t j = bz::kFirstVotedAngle; j <= bz::kLastVotedAngle; ++j) {
            const bz::SineCosine& line = bz::VoteAngle(j);
            // The 0.5 turns the cast below into rounding for distances from 0 up. The cast cuts
            // towards zero, so a distance of -0.8 gives -0.3 and still votes at 0, while -1.6
            // gives -1.1 and is dropped.
            const double sum = y * line.sine + x * line.cosine + 0.5;
            const int64_t d = static_cast<int64_t>(sum);
            if (d >= 0 && d < distanceCount)
                ++cells[static_cast<std::size_t>(d) * kAngleCount + static_cast<std::size_t>(j)];
        }
    }
    // Starting from the first cell and replacing on strictly greater means ties go to the smallest
    // distance, then the smallest angle. With no votes cast the result is index 0 and count 0.
    int32_t best = cells[0];
    int32_t bestAngleIndex = 0;
    for (int64_t d = 0; d < distanceCount; ++d) {
        for (int32_t j = 0; j < kAngleCount; ++j) {
            const int32_t count = cells[static_cast<std::size_t>(d) * kAngleCount +
                                        static_cast<std::size_t>(j)];
            if (count > best) {
                best = count;
                bestAngleIndex = j;
            }
        }
    }
    *angle = bestAngleIndex * bz::kTenthDegreeToRadian * bz::kRadianToDegree;
    *angleIndex = bestAngleIndex;
    return best;
}

std::vector<uint8_t> ReferenceRotate(bz::GreyView picture, double s, double c, double centreX,
                                     double centreY) {
    const uint8_t* source = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const std::size_t pixelCount = picture.size();
    // White is the starting value, so a destination pixel whose sample falls outside both cases
    // below needs no write.
    std::vector<uint8_t> work(pixelCount, 255);
    const double lastColumn = width - 1;
    const double lastRow = height - 1;
    for (int32_t y = 0; y < height; ++y) {
        const double rowSin = (y - centreY) * s;
        const double rowCos = (y - centreY) * c;
        for (int32_t x = 0; x < width; ++x) {
            // Keep the order of these operations: the library is compared byte for byte, and a
            // last-place difference near a whole pixel can change the truncated grey level.
            const double sx = (x - centreX) * c - rowSin + centreX;
            const double sy = (x - centreX) * s + rowCos + centreY;
            uint8_t& out = work[static_cast<std::size_t>(y) * width + x];
            // The strict upper bounds guarantee a right and a lower neighbour for the four reads
            // below. A NaN position fails these comparisons and leaves the pixel white.
            if (sx >= 0.0 && sx < lastColumn && sy >= 0.0 && sy < lastRow) {
                const int32_t ix = static_cast<int32_t>(sx);
                const int32_t iy = static_cast<int32_t>(sy);
                const double fx = sx - ix;
                const double fy = sy - iy;
                const uint8_t* p = source + static_cast<std::size_t>(iy) * width + ix;
                const int32_t p00 = p[0];
                const int32_t p10 = p[1];
                const int32_t p01 = p[width];
                const int32_t p11 = p[width + 1];
                const double v = p00 + fx * (p10 - p00) + fy * (p01 - p00) +
                                 fx * fy * (p00 - p10 - p01 + p11);
                // The value is cut, not rounded: halfway between 100 and 101 gives 100.5 and
                // stores 100.
                out = static_cast<uint8_t>(static_cast<int32_t>(v));
            } else if (sx >= lastColumn && sx < width && sy >= lastRow && sy < height) {
                // Reached when the sample lies in the last column and the last row at once; being
                // in just one of them leaves the pixel white.
                out = source[pixelCount - 1];
            }
        }
    }
    return work;
}

ReferenceLevelled ReferenceLevel(bz::GreyView picture) {
    ReferenceLevelled result;
    std::vector<int32_t> profile(static_cast<std::size_t>(picture.width));
    bz::TopEdgeProfile(picture, profile.data());
    result.votes = ReferenceEstimateSkew(profile.data(), picture.width, picture.height,
                                         &result.degrees, &result.angleIndex);
    // When LevellingTurn supplies no turn for the index, sine and cosine are worked out from the
    // angle in degrees instead.
    if (!bz::LevellingTurn(result.angleIndex, &result.turn)) {
        const double rotation = bz::LevellingTurnDegrees(result.angleIndex) * bz::kDegreeToRadian;
        result.turn = bz::SineCosine{std::sin(rotation), std::cos(rotation)};
    }
    result.pixels = ReferenceRotate(picture, result.turn.sine, result.turn.cosine,
                                    picture.width * 0.5, picture.height * 0.5);
    // The borders are measured on the turned pixels, so this has to follow the rotation.
    result.borders =
        ReferenceBorders(bz::GreyView{result.pixels.data(), picture.width, picture.height});
    return result;
}

bz::Borders ReferenceBorders(bz::GreyView picture) {
    return bz::Borders{bz::FindLeftBorder(picture), bz::FindTopBorder(picture),
                       bz::FindRightBorder(picture), bz::FindBottomBorder(picture)};
}

}  // namespace bztest
