// BzShowBarImage: checks its arguments, works out the destination size and
// hands the record's picture to the painting routine. The record is only
// read.
#include "bzdecode.h"
#include "image/display_paint.h"

namespace {

// size x scale truncated toward zero, computed in double from the exact
// values; false when it does not fit a signed 32-bit integer (which also
// covers a scale that is NaN or infinite).
bool ScaledSize(int32_t size, float scale, int32_t* scaled) {
    const double product = static_cast<double>(size) * static_cast<double>(scale);
    if (!(product > -2147483649.0 && product < 2147483648.0)) return false;
    *scaled = static_cast<int32_t>(product);
    return true;
}

}  // namespace

extern "C" {

BZ_API int BZ_CALL BzShowBarImage(BzBarImage* record, void* dc, int32_t x, int32_t y, float scale) {
    if (record == nullptr || record->image == nullptr) return BzErrNoImage;
    if (dc == nullptr) return BzErrNoDC;
    const int32_t width = record->width;
    if (width <= 0) return BzErrImageSize;
    const int32_t height = record->height;
    if (height <= 0) return BzErrImageSize;

    int32_t destWidth = 0;
    int32_t destHeight = 0;
    if (!ScaledSize(width, scale, &destWidth) || !ScaledSize(height, scale, &destHeight)) {
        return BzErrImageSize;
    }
    return bz::PaintGreyImage(dc, x, y, record->image, width, height, destWidth, destHeight);
}

}  // extern "C"
