// The turn's row writers on arbitrary frames: for every frame with
// monotonic rows, the span writer gives the pixel-by-pixel writer's bytes
// with each kernel this processor runs (scalar, SSE2, AVX2), so the vector
// kernels are checked even where the decode only ever picks the fastest;
// the whole turn (shortcuts included) gives the same bytes, and in place
// the bytes of a turn into a buffer apart.
// AddressSanitizer watches every read of the exactly sized source.
//
// Input: width and height (1 ... 80), then the angle either as a table-like
// sine and cosine (an angle in hundredths of a degree) or as raw double
// bits, the centre as an offset from the middle (raw bits on request),
// then the pixels.
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "geometry/rotation.h"
#include "geometry/rotation_row.h"

namespace {

double RawDouble(bzfuzz::Input* in) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in->Byte()) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const int32_t width = in.In(1, 80);
    const int32_t height = in.In(1, 80);
    const uint8_t mode = in.Byte();
    double sine, cosine, centreX, centreY;
    if (mode & 1) {
        sine = RawDouble(&in);
        cosine = RawDouble(&in);
    } else {
        const double angle = in.In(-18000, 18000) * (3.14159265358979323846 / 18000.0);
        sine = std::sin(angle);
        cosine = std::cos(angle);
    }
    if (mode & 2) {
        centreX = RawDouble(&in);
        centreY = RawDouble(&in);
    } else {
        centreX = width * 0.5 + in.In(-400, 400) * 0.25;
        centreY = height * 0.5 + in.In(-400, 400) * 0.25;
    }
    const size_t count = static_cast<size_t>(width) * height;
    const std::vector<uint8_t> pixels = in.Rest(count);
    const bz::GreyView source{pixels.data(), width, height};
    const bz::TurnFrame frame{source, sine, cosine, centreX, centreY};

    std::vector<uint8_t> byPixel(count, 0), bySpans(count, 0);
    for (int32_t y = 0; y < height; ++y)
        bz::TurnRowPixelByPixel(frame, y, byPixel.data() + static_cast<size_t>(y) * width);
    if (bz::HasMonotonicRows(frame)) {
        for (bz::VectorKernel kernel :
             {bz::VectorKernel::Scalar, bz::VectorKernel::Sse2, bz::VectorKernel::Avx2}) {
            if (!bz::CanRun(kernel)) continue;
            std::fill(bySpans.begin(), bySpans.end(), 0);
            for (int32_t y = 0; y < height; ++y)
                bz::TurnRowBySpans(frame, y, kernel, bySpans.data() + static_cast<size_t>(y) * width);
            bzfuzz::Check(bySpans == byPixel, "every kernel gives the pixel-by-pixel bytes");
        }
    }

    std::vector<uint8_t> apart(count, 0);
    bzfuzz::Check(bz::RotateImageBy(source, apart.data(), sine, cosine, centreX, centreY) ==
                      bz::Status::Ok,
                  "a turn into a buffer apart needs no storage");
    bzfuzz::Check(apart == byPixel, "the whole turn gives the row writer's bytes");
    std::vector<uint8_t> inPlace = pixels;
    const bz::GreyView own{inPlace.data(), width, height};
    if (bz::RotateImageBy(own, inPlace.data(), sine, cosine, centreX, centreY) == bz::Status::Ok)
        bzfuzz::Check(inPlace == apart, "a turn in place gives the same bytes");
    return 0;
}
