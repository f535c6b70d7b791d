#include "show_picture.h"

namespace bzcli {

namespace {

// 64 Mi pixels (256 MiB of raster) is far beyond any useful painting.
constexpr int64_t kMaxRasterPixels = int64_t{1} << 26;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The display's rule: the integer times the scale, truncated toward zero.
// Values that do not fit 32 bits come back as -1.
int32_t ScaledLength(int32_t length, float scale) {
    const double product = static_cast<double>(length) * static_cast<double>(scale);
    if (!(product < 2147483648.0) || !(product > -2147483649.0)) return -1;
    return static_cast<int32_t>(product);
}

}  // namespace

bool PaintedSize(int32_t width, int32_t height, float scale, int32_t* paintedWidth,
                 int32_t* paintedHeight) {
    int32_t w = ScaledLength(width, scale);
    int32_t h = ScaledLength(height, scale);
    if (w == 0 || h == 0) {
        w = width;
        h = height;
    }
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > kMaxRasterPixels) return false;
    *paintedWidth = w;
    *paintedHeight = h;
    return true;
}

int PaintPicture(BzBarImage* record, float scale, Raster* raster, std::string* detail) {
    detail->clear();
    // A record without a picture or with an empty one still goes to the
    // display, which reports it; an empty raster is enough for that.
    int32_t width = 0, height = 0;
    if (record->image != nullptr && record->width > 0 && record->height > 0 &&
        !PaintedSize(record->width, record->height, scale, &width, &height)) {
        *detail = "the painting would be larger than " + std::to_string(kMaxRasterPixels) + " pixels";
        return BzErrImageSize;
    }
    raster->width = width;
    raster->height = height;
    raster->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kWhite);

    return PaintIntoRaster(record, scale, raster, detail);
}

#ifndef _WIN32
// The library's software device context paints into the raster itself.
int PaintIntoRaster(BzBarImage* record, float scale, Raster* raster, std::string*) {
    BzDeviceContext dc;
    dc.pixels = raster->pixels.data();
    dc.width = raster->width;
    dc.height = raster->height;
    dc.stride = raster->width;
    dc.stretchMode = 0;
    return BzShowBarImage(record, &dc, 0, 0, scale);
}
#endif

}  // namespace bzcli
