// Turns a grey picture about a centre by inverse mapping: every destination
// pixel samples the source at its position turned by +angle, bilinearly.
#include "geometry/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

#include "core/memory.h"
#include "geometry/rotation_row.h"

namespace bz {

namespace {

constexpr uint8_t kWhite = 255;

// A multiple of one half within 2^31 of the origin, such as the centre of a
// picture: x - v and then + v give x back exactly for every column x.
bool IsWholeOrHalf(double v) {
    return std::fabs(v) <= 2147483648.0 && v * 2.0 == std::floor(v * 2.0);
}

// Turning by sine 0 and cosine 1 about such a centre maps every pixel onto
// itself exactly (both fractions 0, every weight 0): the interpolated
// pixels keep their values, the last column and the last row lie outside
// the interpolated range and turn white, and the bottom-right pixel, in
// both, takes its own value.
bool IsIdentityTurn(double sine, double cosine, double centreX, double centreY) {
    return sine == 0.0 && cosine == 1.0 && IsWholeOrHalf(centreX) && IsWholeOrHalf(centreY);
}

void TurnByIdentity(GreyView picture, uint8_t* destination) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    if (destination != picture.data) std::memmove(destination, picture.data, picture.size());
    for (std::size_t y = 0; y + 1 < height; ++y) destination[y * width + width - 1] = kWhite;
    std::memset(destination + (height - 1) * width, kWhite, width - 1);
}

bool Overlap(const uint8_t* a, const uint8_t* b, std::size_t size) {
    const std::less<const uint8_t*> before;
    return !before(a + size - 1, b) && !before(b + size - 1, a);
}

// Pictures narrower than this, with more rows than columns, are turned a
// column at a time.
constexpr int32_t kNarrowColumns = 16;
// The terms in x (16 bytes a column) are worth their storage when they
// serve several rows: they are kept when they take at most a quarter of
// the picture, or less than this.
constexpr std::size_t kColumnTermsFloorBytes = std::size_t{1} << 20;

void TurnInto(TurnFrame frame, uint8_t* destination) {
    const bool bySpans = HasMonotonicRows(frame);
    const VectorKernel kernel = FastestKernel();
    const std::size_t width = static_cast<std::size_t>(frame.source.width);
    const std::size_t pixelCount = frame.source.size();
    if (bySpans && frame.source.width < kNarrowColumns &&
        frame.source.height > frame.source.width) {
        std::memset(destination, kWhite, pixelCount);
        for (int32_t x = 0; x < frame.source.width; ++x) TurnColumnBySpans(frame, x, destination);
        return;
    }
    // The terms in x, formed once for all rows; without their storage the
    // kernel forms them row by row, the same values.
    const bool termsPay = 16 * width <= std::max(kColumnTermsFloorBytes, pixelCount / 4);
    const bool withTerms = bySpans && kernel == VectorKernel::Avx2 && termsPay;
    ScratchArray<double> columnTerms(withTerms ? 2 * width : 0);
    if (withTerms && columnTerms) {
        FillColumnTerms(frame, columnTerms.get(), columnTerms.get() + width);
        frame.columnCos = columnTerms.get();
        frame.columnSin = columnTerms.get() + width;
    }
    for (int32_t y = 0; y < frame.source.height; ++y) {
        uint8_t* out = destination + static_cast<std::size_t>(y) * width;
        if (bySpans)
            TurnRowBySpans(frame, y, kernel, out);
        else
            TurnRowPixelByPixel(frame, y, out);
    }
}

}  // namespace

Status RotateImage(GreyView source, uint8_t* destination, double angle, double centreX,
                   double centreY) {
    return RotateImageBy(source, destination, std::sin(angle), std::cos(angle), centreX,
                         centreY);
}

Status RotateImageBy(GreyView picture, uint8_t* destination, double sine, double cosine,
                     double centreX, double centreY) {
    const std::size_t pixelCount = picture.size();
    if (pixelCount == 0) return Status::Ok;  // an empty picture has nothing to turn
    if (IsIdentityTurn(sine, cosine, centreX, centreY)) {
        TurnByIdentity(picture, destination);
        return Status::Ok;
    }
    if (!Overlap(picture.data, destination, pixelCount)) {
        TurnInto(TurnFrame{picture, sine, cosine, centreX, centreY}, destination);
        return Status::Ok;
    }
    // Written over as it is read: the rows are sampled from a copy.
    ScratchArray<uint8_t> copy(pixelCount);
    if (!copy) return Status::Failed;
    std::memcpy(copy.get(), picture.data, pixelCount);
    const GreyView source{copy.get(), picture.width, picture.height};
    TurnInto(TurnFrame{source, sine, cosine, centreX, centreY}, destination);
    return Status::Ok;
}

}  // namespace bz
